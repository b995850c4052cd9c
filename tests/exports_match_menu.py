#!/usr/bin/env python3
"""Parses the CSV and JSON of report, matrix and export back with the csv and json modules and
checks their figures against the menu's report on the same log; the page's totals against the
matrix's JSON.

    exports_match_menu.py MATCHUP
"""
import csv
import io
import json
import os
import random
import re
import subprocess
import sys
import tempfile

ROSTER = ["霊夢", "魔理沙", "咲夜", "アリス", "パチュリー", "妖夢", "レミリア", "幽々子", "紫", "萃香", "美鈴"]
matchup = sys.argv[1]


def run(folder, args, stdin=b""):
    done = subprocess.run([matchup] + args, cwd=folder, input=stdin, capture_output=True,
                          env=dict(os.environ, MATCHUP_ENCODING="shift_jis"), check=True)
    return done.stdout


def menu_report(folder, selection, count):
    """Per opponent (wins, losses, rate or None), as the menu prints it."""
    out = run(folder, [], f"2\n{selection}\n{count}\n3\n".encode()).decode("cp932")
    figures = {}
    for name in ROSTER:
        for text_line in out.splitlines():
            if text_line.startswith(name + " "):
                rest = text_line[len(name) + 1:]
                if rest == "未遭遇":
                    figures[name] = (0, 0, None)
                else:
                    wins, rest = rest.split("勝", 1)
                    losses, rest = rest.split("敗 勝率", 1)
                    figures[name] = (int(wins), int(losses), rest.rstrip("%"))
    assert len(figures) == len(ROSTER), out
    return figures


def csv_rows(data):
    assert data.startswith(b"\xef\xbb\xbf"), "no byte order mark"
    return list(csv.DictReader(io.StringIO(data[3:].decode("utf-8"), newline="")))


TOTAL_CELL = re.compile(r'<g class="total(?: few)?" data-own="([^"]*)" data-opponent="([^"]*)">'
                        r'(.*?)</g>', re.S)


def page_totals(page):
    """(own, opponent) to (wins, losses, rate or None) for the page's total cells: own alone for
    a row's, opponent alone for a column's, neither for the whole; a blank cell is (0, 0, None)."""
    totals = {}
    for own, opponent, body in TOTAL_CELL.findall(page):
        counts = re.search(r">(\d+)-(\d+)</text>", body)
        rate = re.search(r">([\d.]+)%</text>", body)
        totals[(own, opponent)] = ((int(counts[1]), int(counts[2]), rate[1]) if counts
                                   else (0, 0, None))
    return totals


def json_figures(t):
    return (t["wins"], t["losses"], t["rate"])


def main():
    rng = random.Random(7)
    with tempfile.TemporaryDirectory() as folder:
        # Recorded through the program itself, with a few hand edits and an unknown own between.
        for i in range(300):
            run(folder, ["record", rng.choice("abcdefghijk"), rng.choice("abcdefghijk"),
                         rng.choice(["win", "loss"])])
            if i % 97 == 0:
                with open(os.path.join(folder, "score.txt"), "ab") as log:
                    log.write("  メモ vs 咲夜 勝\r\nnote\r\n".encode("cp932"))
        for selection, count, last in [("l", "a", []), ("c", "a", ["--own", "c"]),
                                       ("l", "50", ["--last", "50"]),
                                       ("f", "120", ["--own", "f", "--last", "120"])]:
            menu = menu_report(folder, selection, count)
            for row in csv_rows(run(folder, ["report", "--format", "csv"] + last)):
                w, l, r = menu[row["opponent"]]
                assert (int(row["wins"]), int(row["losses"]), row["rate"] or None) == (w, l, r), row
            doc = json.loads(run(folder, ["report", "--format", "json"] + last))
            assert [o["opponent"] for o in doc["opponents"]] == ROSTER
            for o in doc["opponents"]:
                assert (o["wins"], o["losses"], o["rate"]) == menu[o["opponent"]], o
            assert doc["total"]["wins"] == sum(v[0] for v in menu.values())
            assert doc["total"]["losses"] == sum(v[1] for v in menu.values())
        # The matrix's row for each own character is that character's menu report.
        cells = csv_rows(run(folder, ["matrix", "--format", "csv"]))
        doc = json.loads(run(folder, ["matrix", "--format", "json"]))
        assert len(cells) == 121 and len(doc["cells"]) == 121
        for code, own in zip("abcdefghijk", ROSTER):
            menu = menu_report(folder, code, "a")
            for row in (r for r in cells if r["own"] == own):
                assert (int(row["wins"]), int(row["losses"]), row["rate"] or None) == menu[row["opponent"]]
            for cell in (c for c in doc["cells"] if c["own"] == own):
                assert (cell["wins"], cell["losses"], cell["rate"]) == menu[cell["opponent"]]
        # The page's totals are the matrix's: on this uneven log a row's total differs from its
        # column's, so the one shown in place of the other is caught.
        for last in ([], ["--last", "50"]):
            doc = json.loads(run(folder, ["matrix", "--format", "json"] + last))
            assert doc["own_totals"] != doc["opponent_totals"], "rows and columns alike"
            expected = {(t["character"], ""): json_figures(t) for t in doc["own_totals"]}
            expected.update({("", t["character"]): json_figures(t) for t in doc["opponent_totals"]})
            expected[("", "")] = json_figures(doc["total"])
            assert page_totals(run(folder, ["html"] + last).decode("utf-8")) == expected, last
        # The export, counted up, is the report for all; its numbers are positions in the log.
        exported = csv_rows(run(folder, ["export"]))
        # CSV leaves empty what JSON gives as null: an own with no name, a date, a rival.
        assert exported == [dict(r, number=str(r["number"]), own=r["own"] or "",
                                 date=r["date"] or "", rival=r["rival"] or "")
                            for r in json.loads(run(folder, ["export", "--format", "json"]))]
        menu = menu_report(folder, "l", "a")
        with open(os.path.join(folder, "score.txt"), "rb") as log:
            lines = log.read().split(b"\r\n")
        for name in ROSTER:
            wins = sum(1 for r in exported if r["opponent"] == name and r["outcome"] == "win")
            losses = sum(1 for r in exported if r["opponent"] == name and r["outcome"] == "loss")
            assert (wins, losses) == menu[name][:2], name
        for r in exported:
            text_line = lines[int(r["number"]) - 1].decode("cp932")
            assert r["opponent"] in text_line.split("vs", 1)[1], (r, text_line)
        assert any(r["own"] == "" for r in exported), "the unknown own lines were not exported"
    print("CSV and JSON agree with the menu report, the page's totals with the matrix")


main()
