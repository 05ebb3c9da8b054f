#!/usr/bin/python3
"""A small made-up training set for testing the trainer: random positions the engine accepts
(one king each, no pawn on the first or last rank, the side not to move not in check), scored
by material with a bonus for advanced pawns, and a result that follows the score."""
import argparse
import random

import numpy as np

import records

VALUES = [100, 300, 320, 500, 900, 0]  # pawn .. king


def attacked(board, sq, by_black):
    """Whether a piece of the given colour attacks `sq` (board: square -> code)."""
    r, f = divmod(sq, 8)

    def at(rr, ff):
        return board.get(rr * 8 + ff) if 0 <= rr < 8 and 0 <= ff < 8 else None

    own = 8 if by_black else 0
    pr = r + 1 if by_black else r - 1
    if any(at(pr, f + d) == own + 0 for d in (-1, 1)):
        return True
    for dr, df in ((1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)):
        if at(r + dr, f + df) == own + 1:
            return True
    for dr in (-1, 0, 1):
        for df in (-1, 0, 1):
            if (dr or df) and at(r + dr, f + df) == own + 5:
                return True
    for dirs, kinds in ((((1, 0), (-1, 0), (0, 1), (0, -1)), (3, 4)),
                        (((1, 1), (1, -1), (-1, 1), (-1, -1)), (2, 4))):
        for dr, df in dirs:
            rr, ff = r + dr, f + df
            while 0 <= rr < 8 and 0 <= ff < 8:
                c = board.get(rr * 8 + ff)
                if c is not None:
                    if c in (own + kinds[0], own + kinds[1]):
                        return True
                    break
                rr, ff = rr + dr, ff + df
    return False


def position(rng):
    while True:
        board = {}
        for colour in (0, 8):
            while True:
                s = rng.randrange(64)
                if s not in board:
                    board[s] = colour + 5
                    break
        for _ in range(rng.randrange(0, 20)):
            code = rng.choice([0, 0, 0, 1, 2, 3, 4]) + rng.choice([0, 8])
            s = rng.randrange(64)
            if s in board or (code & 7 == 0 and s // 8 in (0, 7)):
                continue
            board[s] = code
        black = rng.random() < 0.5
        kings = {c & 8: s for s, c in board.items() if c & 7 == 5}
        # The side not to move must not be in check.
        if not attacked(board, kings[0 if black else 8], by_black=black):
            return board, black


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("out")
    p.add_argument("--count", type=int, default=20000)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args()
    rng = random.Random(args.seed)
    recs = np.zeros(args.count, dtype=records.RECORD)
    for i in range(args.count):
        board, black = position(rng)
        occ, codes, score = 0, [], 0
        for s in sorted(board):
            occ |= 1 << s
            codes.append(board[s])
            c = board[s]
            v = VALUES[c & 7] + (((s // 8) - 1) * 10 if c == 0 else ((6 - s // 8) * 10 if c == 8 else 0))
            score += -v if c >= 8 else v
        packed = bytearray(16)
        for j, c in enumerate(codes):
            packed[j // 2] |= c << (4 * (j % 2))
        recs[i]["occ"] = occ
        recs[i]["pieces"] = np.frombuffer(bytes(packed), dtype=np.uint8)
        recs[i]["stm_ep"] = (128 if black else 0) | 64
        recs[i]["fullmove"] = 1
        recs[i]["score"] = max(-3000, min(3000, score))
        recs[i]["result"] = 2 if score > 150 else 0 if score < -150 else 1
    recs.tofile(args.out)


if __name__ == "__main__":
    main()
