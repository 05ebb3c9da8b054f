"""The (768 -> H) x 2 -> 1 perspective network, its quantisation and its file (the engine's
format, src/nnue/network.h)."""
import hashlib
import os
import struct

import numpy as np
import torch

from records import INPUTS, PAD

HIDDEN = 256
QA, QB, SCALE = 255, 256, 400
VERSION = 1
MAGIC = b"TVNNUE01"
# Output weights stay within 127 / QB so that clamp(acc) * weight fits 16 bits.
OUTPUT_LIMIT = 127 / QB
FEATURE_LIMIT = 32767 / QA
BIAS_LIMIT = 32767 / (QA * QB)


class Net(torch.nn.Module):
    def __init__(self, hidden=HIDDEN):
        super().__init__()
        self.ft = torch.nn.EmbeddingBag(INPUTS + 1, hidden, mode="sum", padding_idx=PAD)
        self.ft_bias = torch.nn.Parameter(torch.zeros(hidden))
        self.out = torch.nn.Linear(2 * hidden, 1)
        with torch.no_grad():
            self.ft.weight.normal_(0, 0.1)
            self.ft.weight[PAD].zero_()
            self.out.weight.uniform_(-1 / (2 * hidden) ** 0.5, 1 / (2 * hidden) ** 0.5)
            self.out.bias.zero_()

    def forward(self, us, them):
        """The score in units of SCALE centipawns, from the side to move's view."""
        a = torch.clamp(self.ft(us) + self.ft_bias, 0, 1) ** 2
        b = torch.clamp(self.ft(them) + self.ft_bias, 0, 1) ** 2
        return self.out(torch.cat([a, b], dim=1)).squeeze(1)

    def clip(self):
        with torch.no_grad():
            self.ft.weight.clamp_(-FEATURE_LIMIT, FEATURE_LIMIT)
            self.out.weight.clamp_(-OUTPUT_LIMIT, OUTPUT_LIMIT)
            self.out.bias.clamp_(-BIAS_LIMIT, BIAS_LIMIT)


def quantise(net):
    """Integer weights as the engine holds them."""
    def q(t, scale):
        return np.clip(np.round(t.detach().numpy().astype(np.float64) * scale),
                       -32768, 32767).astype(np.int16)
    return {
        "ft": q(net.ft.weight[:INPUTS], QA),
        "ft_bias": q(net.ft_bias, QA),
        "out": q(net.out.weight[0], QB),
        "out_bias": q(net.out.bias, QA * QB),
    }


def save(qnet, path):
    """Writes the file; into a directory, named for its contents (tv-<sha256 prefix>.nnue).
    Returns the path written."""
    hidden = len(qnet["ft_bias"])
    data = MAGIC + struct.pack("<6I", VERSION, INPUTS, hidden, QA, QB, SCALE)
    for key in ("ft", "ft_bias", "out", "out_bias"):
        data += qnet[key].astype("<i2").tobytes()
    if os.path.isdir(path):
        path = os.path.join(path, f"tv-{hashlib.sha256(data).hexdigest()[:10]}.nnue")
    with open(path, "wb") as f:
        f.write(data)
    return path


def _tdiv(a, b):
    """Integer division rounding toward zero, as C++ divides."""
    return np.sign(a) * (np.abs(a) // b)


def _wrap(a, bits):
    half = 1 << (bits - 1)
    return ((a + half) % (1 << bits)) - half


def quantised_forward(qnet, us, them):
    """The engine's integer score for rows of input indices (PAD for none)."""
    hidden = len(qnet["ft_bias"])
    ft = np.vstack([qnet["ft"].astype(np.int64), np.zeros((1, hidden), dtype=np.int64)])
    out = qnet["out"].astype(np.int64)
    total = np.zeros(len(us), dtype=np.int64)
    for half, idx in enumerate((us, them)):
        acc = _wrap(ft[idx].sum(axis=1) + qnet["ft_bias"].astype(np.int64), 16)
        v = np.clip(acc, 0, QA)
        vw = _wrap(v * out[half * hidden:(half + 1) * hidden], 16)
        total += (vw * v).sum(axis=1)
    total = _wrap(total, 32)
    s = _tdiv(total, QA) + int(qnet["out_bias"][0])
    return _tdiv(s * SCALE, QA * QB)
