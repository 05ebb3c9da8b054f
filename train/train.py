#!/usr/bin/python3
"""Trains the engine's network from packed position records and writes it in the engine's
network format. Run with Debian's Python (/usr/bin/python3, python3-torch). The training itself
runs in the C++ trainer (trainer.cpp, built as tavrel_train), many times faster than PyTorch on
a CPU; --torch trains in PyTorch instead. Either way this program checks the data, quantises,
writes the network, the fixture and the loss curve."""
import argparse
import os
import re
import subprocess
import sys
import time

import numpy as np
import torch

import network
import records

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def arguments():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("data", nargs="+", help="record files (32 bytes a position)")
    p.add_argument("--out", required=True,
                   help="network file to write, or a directory to write it into named for its "
                        "contents")
    p.add_argument("--epochs", type=int, default=8)
    p.add_argument("--batch", type=int, default=16384)
    p.add_argument("--lr", type=float, default=1e-3)
    p.add_argument("--drop-at", type=int, default=None,
                   help="epoch from which the learning rate is a tenth (default: 3/4 of them)")
    p.add_argument("--wdl", type=float, default=0.0,
                   help="weight of the game result in the target; the search score has the rest")
    p.add_argument("--scale", type=float, default=400,
                   help="centipawns of score per unit of the sigmoid's argument")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--threads", type=int, default=6)
    p.add_argument("--hidden", type=int, default=network.HIDDEN)
    p.add_argument("--validation", type=float, default=0.01,
                   help="share of the positions held out to measure the loss on")
    p.add_argument("--curve", help="PNG of the loss by epoch")
    p.add_argument("--fixture", help="text file of positions and the exported network's scores")
    p.add_argument("--fixture-count", type=int, default=300)
    p.add_argument("--log-every", type=int, default=50, help="batches between progress lines")
    p.add_argument("--torch", action="store_true", help="train in PyTorch, not the C++ trainer")
    p.add_argument("--trainer", default=os.path.join(REPO, "build", "release", "tavrel_train"),
                   help="the C++ trainer's binary (default: %(default)s)")
    return p.parse_args()


def batch_tensors(recs, scale, wdl):
    us, them, stm_black = records.features(recs)
    score, result = records.targets(recs, stm_black)
    target = (1 - wdl) / (1 + np.exp(-score / scale)) + wdl * result
    return torch.from_numpy(us), torch.from_numpy(them), torch.from_numpy(target.astype(np.float32))


def loss_of(net, us, them, target, scale):
    pred = torch.sigmoid(net(us, them) * network.SCALE / scale)
    return torch.mean((pred - target) ** 2)


def evaluate(net, recs, args):
    total, n = 0.0, 0
    with torch.no_grad():
        for i in range(0, len(recs), args.batch):
            us, them, target = batch_tensors(recs[i:i + args.batch], args.scale, args.wdl)
            total += float(loss_of(net, us, them, target, args.scale)) * len(target)
            n += len(target)
    return total / max(n, 1)


def draw(curve, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(7, 4.5))
    ax.plot([c[0] for c in curve["train"]], [c[1] for c in curve["train"]], label="training")
    ax.plot([c[0] for c in curve["validation"]], [c[1] for c in curve["validation"]], "o-",
            label="held out")
    ax.set_xlabel("epoch")
    ax.set_ylabel("loss (mean squared error of the win probability)")
    ax.set_yscale("log")
    ax.legend()
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def train_in_cpp(args):
    """Runs the C++ trainer; returns the network and its loss curve, or None."""
    if args.hidden != network.HIDDEN:
        print(f"train: the C++ trainer has {network.HIDDEN} hidden units", file=sys.stderr)
        return None
    if not os.access(args.trainer, os.X_OK):
        print(f"train: no C++ trainer at {args.trainer} (make release builds it)", file=sys.stderr)
        return None
    floats = args.out.rstrip("/") + ".float" if not os.path.isdir(args.out) else \
        os.path.join(args.out, "training.float")
    drop_at = args.drop_at if args.drop_at is not None else max(1, (3 * args.epochs) // 4)
    cmd = [args.trainer, floats, str(args.epochs), str(args.batch), str(args.lr), str(drop_at),
           str(args.wdl), str(args.scale), str(args.seed), str(args.threads),
           str(args.validation), str(args.log_every)] + args.data
    curve = {"train": [], "validation": []}
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
    for line in proc.stdout:
        print(line, end="", flush=True)
        m = re.match(r"epoch (\d+) batch (\d+)/(\d+) loss ([0-9.]+)", line)
        if m:
            e, b, n, loss = int(m[1]), int(m[2]), int(m[3]), float(m[4])
            curve["train"].append((e - 1 + b / n, loss))
        m = re.search(r"^epoch (\d+)(?: done:.*)? held-out loss ([0-9.naN]+)", line)
        if m:
            curve["validation"].append((int(m[1]), float(m[2])))
    if proc.wait():
        return None
    data = open(floats, "rb").read()
    os.remove(floats)
    hidden = int(np.frombuffer(data[8:12], dtype="<u4")[0])
    w = np.frombuffer(data[12:], dtype="<f4").copy()
    net = network.Net(hidden)
    with torch.no_grad():
        n = records.INPUTS * hidden
        net.ft.weight[:records.INPUTS] = torch.from_numpy(w[:n].reshape(records.INPUTS, hidden))
        net.ft_bias[:] = torch.from_numpy(w[n:n + hidden])
        net.out.weight[0] = torch.from_numpy(w[n + hidden:n + 3 * hidden])
        net.out.bias[0] = float(w[n + 3 * hidden])
    return net, curve


def train_in_torch(args, train, val, rng):
    """Trains in PyTorch; returns the network and its loss curve."""
    net = network.Net(args.hidden)
    opt = torch.optim.Adam(net.parameters(), lr=args.lr)
    drop_at = args.drop_at if args.drop_at is not None else max(1, (3 * args.epochs) // 4)
    curve = {"train": [], "validation": []}
    first = evaluate(net, val, args) if len(val) else float("nan")
    curve["validation"].append((0, first))
    print(f"epoch 0 held-out loss {first:.6f}", flush=True)
    seen, train_time = 0, 0.0
    batches = (len(train) + args.batch - 1) // args.batch
    for epoch in range(1, args.epochs + 1):
        for group in opt.param_groups:
            group["lr"] = args.lr * (0.1 if epoch > drop_at else 1)
        order = rng.permutation(len(train))
        t0 = time.time()
        running, count = 0.0, 0
        for b in range(batches):
            part = train[order[b * args.batch:(b + 1) * args.batch]]
            us, them, target = batch_tensors(part, args.scale, args.wdl)
            opt.zero_grad(set_to_none=True)
            loss = loss_of(net, us, them, target, args.scale)
            loss.backward()
            opt.step()
            net.clip()
            running += float(loss) * len(part)
            count += len(part)
            if (b + 1) % args.log_every == 0 or b + 1 == batches:
                elapsed = time.time() - t0
                print(f"epoch {epoch} batch {b + 1}/{batches} loss {running / count:.6f} "
                      f"{(count / elapsed):.0f} pos/s", flush=True)
                curve["train"].append((epoch - 1 + (b + 1) / batches, running / count))
        train_time += time.time() - t0
        seen += count
        v = evaluate(net, val, args) if len(val) else float("nan")
        curve["validation"].append((epoch, v))
        print(f"epoch {epoch} done: training loss {running / count:.6f}, held-out loss {v:.6f}, "
              f"{time.time() - t0:.1f} s", flush=True)
    print(f"trained on {seen} positions in {train_time:.1f} s, "
          f"{seen / max(train_time, 1e-9):.0f} pos/s", flush=True)
    return net, curve


def main():
    args = arguments()
    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    rng = np.random.default_rng(args.seed)
    start = time.time()
    try:
        recs = records.load(args.data)
    except records.BadData as e:
        print(f"train: bad data: {e}", file=sys.stderr)
        return 2
    print(f"{len(recs)} positions read and checked in {time.time() - start:.1f} s", flush=True)
    if args.torch:
        recs = recs[rng.permutation(len(recs))]
        held = max(1, int(len(recs) * args.validation)) if len(recs) > 1 else 0
        val, train = recs[:held], recs[held:]
        if len(train) == 0:
            print("train: no positions left to train on", file=sys.stderr)
            return 2
        trained = train_in_torch(args, train, val, rng)
    else:
        trained = train_in_cpp(args)
    if trained is None:
        return 1
    net, curve = trained

    qnet = network.quantise(net)
    out = network.save(qnet, args.out)
    print(f"wrote {out}", flush=True)

    # Fixture positions drawn from all the data, the same for either trainer.
    check = recs[np.random.default_rng(args.seed + 1).permutation(len(recs))[:4096]]
    us, them, _ = records.features(check)
    with torch.no_grad():
        fl = net(torch.from_numpy(us), torch.from_numpy(them)).numpy() * network.SCALE
    qs = network.quantised_forward(qnet, us, them)
    print(f"quantised against float on {len(qs)} positions: mean |difference| "
          f"{np.abs(qs - fl).mean():.2f} cp", flush=True)
    if args.fixture:
        n = min(args.fixture_count, len(qs))
        with open(args.fixture, "w") as f:
            f.write(f"# network {os.path.basename(out)}\n")
            for i in range(n):
                f.write(f"{records.fen(check[i])};{int(qs[i])}\n")
        print(f"wrote {n} fixture positions to {args.fixture}", flush=True)
    if args.curve:
        draw(curve, args.curve)
        print(f"drew {args.curve}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
