"""Training positions: the 32-byte packed board records of the data generator.

Record layout (little endian): u64 occupancy (bit i = square i, a1 = 0); 32 four-bit piece
codes, one per occupied square in increasing square order (byte 8 + i/2, low nibble for even i);
code = kind (0 pawn .. 5 king, 6 a rook with its castling right) + 8 for black; byte 24 bit 7
black to move, bits 0-6 en passant square or 64; byte 25 halfmove clock; u16 fullmove number;
i16 score in centipawns from White's view; u8 result for White (0 loss, 1 draw, 2 win); a zero.
"""
import os

import numpy as np

RECORD = np.dtype([("occ", "<u8"), ("pieces", "u1", (16,)), ("stm_ep", "u1"),
                   ("halfmove", "u1"), ("fullmove", "<u2"), ("score", "<i2"),
                   ("result", "u1"), ("zero", "u1")])
assert RECORD.itemsize == 32

INPUTS = 768
PAD = INPUTS  # the index of an empty input slot
FEN_PIECES = "PNBRQK"


class BadData(Exception):
    pass


def load(paths):
    """All records of the files, checked; BadData names the first fault."""
    parts = []
    for path in paths:
        try:
            size = os.path.getsize(path)
        except OSError as e:
            raise BadData(f"{path}: {e.strerror}")
        if size % RECORD.itemsize:
            raise BadData(f"{path}: {size} bytes is not a whole number of 32-byte records "
                          f"(truncated after record {size // RECORD.itemsize})")
        if size == 0:
            raise BadData(f"{path}: no records")
        recs = np.fromfile(path, dtype=RECORD)
        check(recs, path)
        parts.append(recs)
    return np.concatenate(parts)


def squares_and_codes(recs):
    """(rows, squares, codes) of every occupied square, in record then square order."""
    occ = np.ascontiguousarray(recs["occ"]).view(np.uint8).reshape(-1, 8)
    bits = np.unpackbits(occ, axis=1, bitorder="little").astype(bool)
    nib = np.empty((len(recs), 32), dtype=np.uint8)
    nib[:, 0::2] = recs["pieces"] & 15
    nib[:, 1::2] = recs["pieces"] >> 4
    rank = np.cumsum(bits, axis=1) - 1
    rows, sqs = np.nonzero(bits)
    return rows, sqs, nib[rows, rank[rows, sqs]], bits


def check(recs, path, chunk=1 << 18):
    for start in range(0, len(recs), chunk):
        r = recs[start:start + chunk]

        def fault(mask, what):
            if mask.any():
                i = int(np.argmax(mask))
                raise BadData(f"{path}: record {start + i}: {what}")

        occ = np.ascontiguousarray(r["occ"]).view(np.uint8).reshape(-1, 8)
        counts = np.unpackbits(occ, axis=1).sum(axis=1)
        fault(counts > 32, "more than 32 pieces")
        fault(r["result"] > 2, "result out of range (0, 1, 2)")
        fault((r["stm_ep"] & 127) > 64, "en passant square out of range")
        rows, sqs, codes, _ = squares_and_codes(r)
        bad = (codes & 7) > 6
        if bad.any():
            fault(np.bincount(rows[bad], minlength=len(r)) > 0, "piece code out of range")
        for colour in (0, 8):
            kings = np.bincount(rows[codes == 5 + colour], minlength=len(r))
            fault(kings != 1, "not one king per side")


def features(recs):
    """Input indices from the side to move's and the other side's view, (N, 32) each, empty
    slots PAD; and the black-to-move flags."""
    rows, sqs, codes, bits = squares_and_codes(recs)
    kind = codes & 7
    kind[kind == 6] = 3
    black = (codes >> 3).astype(np.int64)
    stm_black = (recs["stm_ep"] >> 7).astype(np.int64)
    own = black == stm_black[rows]
    flip = np.where(stm_black[rows] == 1, 56, 0)
    us = ((np.where(own, 0, 6) + kind) * 64 + (sqs ^ flip)).astype(np.int64)
    them = ((np.where(own, 6, 0) + kind) * 64 + (sqs ^ flip ^ 56)).astype(np.int64)
    col = (np.cumsum(bits, axis=1) - 1)[rows, sqs]
    a = np.full((len(recs), 32), PAD, dtype=np.int64)
    b = np.full((len(recs), 32), PAD, dtype=np.int64)
    a[rows, col] = us
    b[rows, col] = them
    return a, b, stm_black


def targets(recs, stm_black):
    """Score (cp) and result (0, 0.5, 1) from the side to move's view."""
    sign = 1 - 2 * stm_black
    score = recs["score"].astype(np.float32) * sign
    result = recs["result"].astype(np.float32) / 2
    result = np.where(stm_black == 1, 1 - result, result)
    return score, result


def fen(rec):
    """The FEN of one record (castling and en passant left out: the network reads neither)."""
    rows, sqs, codes, _ = squares_and_codes(rec.reshape(1))
    board = [""] * 64
    for s, c in zip(sqs, codes):
        k = int(c) & 7
        ch = FEN_PIECES[3 if k == 6 else k]
        board[s] = ch if c < 8 else ch.lower()
    ranks = []
    for r in range(7, -1, -1):
        text, empty = "", 0
        for f in range(8):
            ch = board[r * 8 + f]
            if ch:
                text += (str(empty) if empty else "") + ch
                empty = 0
            else:
                empty += 1
        ranks.append(text + (str(empty) if empty else ""))
    stm = "b" if rec["stm_ep"] >> 7 else "w"
    return f"{'/'.join(ranks)} {stm} - - {int(rec['halfmove'])} {max(1, int(rec['fullmove']))}"
