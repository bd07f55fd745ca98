#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: small valid ledger files and damaged ones."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus"))

HEADERS = ["مبلغ", "شرح", "سرفصل", "تاریخ"]


def enc(text):
    return text.replace("\u06cc", "\u064a").encode("cp1256", errors="replace")


def i32(v):
    return struct.pack("<i", v)


def cell(b):
    return i32(len(b)) + b


def ledger(rows, password=0, columns=4, extra=b""):
    table = [HEADERS] + rows
    out = i32(columns) + i32(len(table)) + i32(password)
    for c in range(columns):
        for row in table:
            out += cell(enc(row[c]) if c < len(row) else b"")
    return out + extra


ROWS = [
    ["1,000", "خرید نان", "هزینه مواد غذایی", "فروردین 1390"],
    ["25,000,000", "حقوق ماه", "درآمد", "اردیبهشت 1390"],
    ["", "", "هزینه مسافرت و خودرو", "دی 1391"],
    ["12.5", "کتاب بچه‌ها", "هزینه فرزندان", "تیر 1402"],
]

valid = ledger(ROWS, password=1234)
seeds = {
    "header_only.zrv": ledger([]),
    "one_entry.zrv": ledger(ROWS[:1]),
    "four_entries.zrv": valid,
    "five_columns.zrv": ledger(ROWS[:2], columns=5),
    "two_columns.zrv": ledger(ROWS[:2], columns=2),
    "three_rows.zrv": ledger(ROWS[:2], password=-7),
    "zero_padded.zrv": i32(1) + i32(2) + i32(0) + cell(b"A") + cell(b"7\0\0\0"),
    "empty.zrv": b"",
    "cut_header.zrv": valid[:7],
    "cut_cells.zrv": valid[: len(valid) // 2],
    "cut_length.zrv": valid[:14],
    "negative_columns.zrv": i32(-1) + valid[4:],
    "negative_rows.zrv": valid[:4] + i32(-2) + valid[8:],
    "huge_rows.zrv": i32(4) + i32(0x7FFFFFFF) + i32(0) + cell(b"A") + cell(b""),
    "huge_columns.zrv": i32(0x7FFFFFFF) + valid[4:],
    "negative_length.zrv": i32(4) + i32(2) + i32(0) + cell(b"A") + i32(-1) + b"zz",
    "huge_length.zrv": i32(4) + i32(2) + i32(0) + cell(b"A") + i32(0x7FFFFFFF) + b"123",
    "trailing.zrv": valid + b"junk",
    "shrunk_rows.zrv": valid[:4] + i32(3) + valid[8:],
    "grown_rows.zrv": valid[:4] + i32(9) + valid[8:],
    "no_columns_whole.zrv": i32(0) + i32(1) + i32(0),
}

os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(f"{len(seeds)} seeds in {OUT}")
