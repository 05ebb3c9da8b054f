#!/usr/bin/python3
"""The trainer end to end on a small made-up data set, in seconds: bad data files are refused
with a message, the loss falls, and the engine loads the network written and scores the
trainer's fixture positions exactly as the trainer's integer forward pass does.
usage: end_to_end.py ENGINE TRAINER WORKDIR (TRAINER: the C++ trainer's binary)"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PY = "/usr/bin/python3"


def fail(what):
    print(f"end_to_end: {what}", file=sys.stderr)
    sys.exit(1)


def run(args, **kw):
    return subprocess.run([PY] + args, capture_output=True, text=True, **kw)


def main():
    engine, trainer, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    data = os.path.join(work, "synth.bin")
    r = run([os.path.join(HERE, "synth.py"), data, "--count", "20000", "--seed", "3"])
    if r.returncode:
        fail(f"synth.py: {r.stderr}")

    # Bad input: a cut record, a result out of range, a missing file.
    raw = open(data, "rb").read()
    bad = {"cut.bin": (raw[:32 * 100 + 7], "truncated after record 100"),
           "result.bin": (raw[:32 * 50] + raw[32 * 50:32 * 50 + 30] + b"\x07" + raw[32 * 50 + 31:32 * 60],
                          "record 50: result out of range")}
    for name, (content, says) in bad.items():
        path = os.path.join(work, name)
        open(path, "wb").write(content)
        r = run([os.path.join(HERE, "train.py"), path, "--out", os.path.join(work, "x.nnue"),
                 "--trainer", trainer])
        if r.returncode != 2 or says not in r.stderr:
            fail(f"{name}: exit {r.returncode}, {r.stderr!r}")
    r = run([os.path.join(HERE, "train.py"), os.path.join(work, "none.bin"), "--out",
             os.path.join(work, "x.nnue"), "--trainer", trainer])
    if r.returncode != 2 or "No such file" not in r.stderr:
        fail(f"missing file: exit {r.returncode}, {r.stderr!r}")

    # PyTorch's trainer learns too, and the C++ one, whose network the engine must score alike.
    common = ["--epochs", "4", "--batch", "1024", "--threads", "2", "--validation", "0.05",
              "--log-every", "1000"]
    r = run([os.path.join(HERE, "train.py"), data, "--out", os.path.join(work, "torch.nnue"),
             "--torch"] + common)
    losses = [float(x) for x in re.findall(r"held-out loss ([0-9.]+)", r.stdout)]
    if r.returncode or len(losses) != 5 or not losses[-1] < 0.8 * losses[0]:
        fail(f"PyTorch: the held-out loss did not fall: {losses} {r.stderr}")
    net = os.path.join(work, "net.nnue")
    fixture = os.path.join(work, "fixture.txt")
    r = run([os.path.join(HERE, "train.py"), data, "--out", net, "--trainer", trainer,
             "--fixture", fixture, "--curve", os.path.join(work, "loss.png")] + common)
    if r.returncode:
        fail(f"train.py: {r.stdout}{r.stderr}")
    losses = [float(x) for x in re.findall(r"held-out loss ([0-9.]+)", r.stdout)]
    if len(losses) != 5 or not losses[-1] < 0.8 * losses[0]:
        fail(f"the held-out loss did not fall: {losses}")
    if not os.path.getsize(os.path.join(work, "loss.png")):
        fail("no loss curve")

    rows = []
    for line in open(fixture):
        if line.startswith("#") or not line.strip():
            continue
        fen, score = line.rstrip("\n").split(";")
        rows.append((fen, int(score)))
    if len(rows) < 200:
        fail(f"only {len(rows)} fixture positions")
    commands = [f"setoption name EvalFile value {net}"]
    for fen, _ in rows:
        commands += [f"position fen {fen}", "eval"]
    out = subprocess.run([engine], input="\n".join(commands) + "\nquit\n", capture_output=True,
                         text=True, timeout=120).stdout
    if f"info string EvalFile {net} in use" not in out:
        fail("the engine did not take the network:\n" + out[-2000:])
    got = re.findall(r"^network cp eval white = (-?\d+) \((.*)\)$", out, re.M)
    if len(got) != len(rows):
        fail(f"{len(got)} network scores for {len(rows)} positions")
    wrong = 0
    for (fen, want), (white, name) in zip(rows, got):
        stm = int(white) if fen.split()[1] == "w" else -int(white)
        if stm != want or name != net:
            wrong += 1
            print(f"{fen}: engine {stm}, trainer {want}", file=sys.stderr)
    if wrong:
        fail(f"{wrong} of {len(rows)} positions scored differently")
    print(f"loss {losses[0]:.4f} -> {losses[-1]:.4f}; {len(rows)} positions scored alike")


if __name__ == "__main__":
    main()
