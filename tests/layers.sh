#!/usr/bin/env bash
# Checks that no file of src/ includes a folder of a higher layer (README, "Development").
# usage: layers.sh SRC_DIR
set -u
src=${1:?usage: layers.sh SRC_DIR}

# Bottom up; folders on one line are one layer.
LAYERS=(
  "threads"
  "board"
  "movegen"
  "eval"
  "nnue"
  "search"
  "book"
  "selfplay"
  "engine"
  "uci"
)
declare -A rank
for i in "${!LAYERS[@]}"; do
  for folder in ${LAYERS[$i]}; do rank[$folder]=$i; done
done

status=0
cd "$src" || exit 1
for folder in */; do
  folder=${folder%/}
  if [ -z "${rank[$folder]+set}" ]; then
    echo "src/$folder has no layer in tests/layers.sh"
    status=1
  fi
done
while IFS= read -r file; do
  own=${file%%/*}
  [ -n "${rank[$own]+set}" ] || continue
  while IFS= read -r target; do
    [ -n "${rank[$target]+set}" ] || continue
    if [ "${rank[$target]}" -gt "${rank[$own]}" ]; then
      echo "src/$file includes $target/, a higher layer than $own/"
      status=1
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z0-9_]*\)/.*|\1|p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

# Inside search/: the core knows neither search nor the face, the two searches know neither each
# other nor the face; the folders above include the face only.
while IFS= read -r file; do
  case $file in
    search/core/*) banned='search/(classic/|strong/|search\.h$)' ;;
    search/classic/*) banned='search/(strong/|search\.h$)' ;;
    search/strong/*) banned='search/(classic/|search\.h$)' ;;
    search/*) continue ;;
    *) banned='search/' ;;
  esac
  while IFS= read -r target; do
    [ "${file%%/*}" != search ] && [ "$target" = search/search.h ] && continue
    echo "src/$file includes $target, which its folder may not"
    status=1
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(search/[^"]*\)".*|\1|p' "$file" |
    grep -E "^$banned")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
[ $status -eq 0 ] && echo "layers hold: ${LAYERS[*]}; search/ is core < classic, strong < search.h"
exit $status
