# Sourced by the scripts here: makes sure node and npm are there and node_modules holds the
# packages package-lock.json pins, installing them with "npm ci" when one is missing or another
# version.
# usage: . npm-install.sh; ensure_packages DIR PACKAGE... (calls fail MESSAGE when it cannot)

# True when every package named is installed at the version the lock file pins.
packages_installed() {
  local dir=$1
  shift
  (cd "$dir" && node -e '
    const lock = require("./package-lock.json").packages;
    for (const name of process.argv.slice(1)) {
      const want = lock[`node_modules/${name}`].version;
      if (require(`./node_modules/${name}/package.json`).version !== want) process.exit(1);
    }
  ' "$@" 2>/dev/null)
}

ensure_packages() {
  local dir=$1
  shift
  command -v node >/dev/null 2>&1 || fail "node is not installed (Debian package nodejs)"
  command -v npm >/dev/null 2>&1 || fail "npm is not installed (Debian package npm)"
  packages_installed "$dir" "$@" && return 0
  echo "installing the referee with npm ci"
  (
    cd "$dir" || exit 1
    # Two build trees may run this at the same time; one install is enough.
    if command -v flock >/dev/null 2>&1; then
      exec 9>"${TMPDIR:-/tmp}/tavrel-games-npm-ci.lock"
      flock 9
    fi
    # Unattended: no prompts, no update check, a cache even without a home directory.
    export CI=true npm_config_update_notifier=false npm_config_yes=true
    [ -n "${HOME:-}" ] || export npm_config_cache="${TMPDIR:-/tmp}/tavrel-npm-cache"
    packages_installed "$dir" "$@" || npm ci --no-audit --no-fund --loglevel=error </dev/null
  ) || fail "npm ci failed in $dir"
  local p
  for p in "$@"; do
    packages_installed "$dir" "$p" || fail "$p in $dir/node_modules is not the version package-lock.json pins"
  done
}
