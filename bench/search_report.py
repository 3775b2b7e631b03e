#!/usr/bin/env python3
"""Prints the results that bench/search.sh left in a folder as the README's search tables."""
import json
import os
import statistics
import sys

results = sys.argv[1]
ENCODINGS = [("utf8", "UTF-8"), ("gb18030", "GB18030")]

first = {}
with open(os.path.join(results, "first_search.tsv")) as f:
    for line in f:
        encoding, query, step, whole, looked_up, found = line.split()
        first.setdefault((encoding, query), []).append((float(step), float(whole), int(looked_up), int(found)))
with open(os.path.join(results, "search.json")) as f:
    runs = {r["run_name"].split("/iterations")[0]: r for r in json.load(f)["benchmarks"]}


def median(values):
    return statistics.median(values)


print("**First search** of a run, reading table built on the way (median of 5 runs, ms):\n")
print("| Query | first results (first step) | whole search | characters looked up | results |")
print("| --- | --- | --- | --- | --- |")
first_worst = 0
for encoding, label in ENCODINGS:
    for query in ["n", "您"]:
        rows = first[(encoding, query)]
        step = median([r[0] for r in rows])
        first_worst = max(first_worst, step)
        print(f"| {label}, `{query}` | {step:.0f} | {median([r[1] for r in rows]):.0f} | {rows[0][2]} | {rows[0][3]:,} |")

print("\n**Each keystroke** in the picker over 7 × 100,000 phrases, the query before it searched to its end "
      "(Google Benchmark, mean of 5, ms): first results drawn / whole search / longest the event loop waited / results\n")
print("| Typed | " + " | ".join(label for _, label in ENCODINGS) + " |")
print("| --- " * (1 + len(ENCODINGS)) + "|")
shown_worst = 0
keys = [name for name in runs if name.startswith("keystroke/utf8/")]
for name in keys:
    kind, typed = name.split("/")[2:4]
    cells = []
    for encoding, _ in ENCODINGS:
        r = runs[name.replace("/utf8/", f"/{encoding}/")]
        shown_worst = max(shown_worst, r["shown_ms"])
        cells.append(f"{r['shown_ms']:.1f} / {r['real_time']:.0f} / {r['longest_step_ms']:.0f} / {int(r['results']):,}")
    print(f"| `{typed}` | " + " | ".join(cells) + " |")

print("\n**Memory** the results of a one-letter query hold on the heap (the search's rows, the picker's list "
      "and its view), over 7 × 100,000 phrases:\n")
print("| Query | results | bytes a phrase | bytes a result |")
print("| --- | --- | --- | --- |")
memory_worst = 0
for encoding, label in ENCODINGS:
    for letter in ["n", "z"]:
        r = runs[f"memory/{encoding}/{letter}"]
        memory_worst = max(memory_worst, r["bytes_per_phrase"])
        print(f"| {label}, `{letter}` | {int(r['results']):,} | {r['bytes_per_phrase']:.1f} | {r['bytes_per_result']:.1f} |")

verdict = lambda ok: "met" if ok else "**missed**"
print("\n| Target | Measured | |")
print("| --- | --- | --- |")
print(f"| each keystroke's first results within 30 ms | worst {shown_worst:.1f} ms | {verdict(shown_worst <= 30)} |")
print(f"| first search within 300 ms | worst {first_worst:.0f} ms to the first results | {verdict(first_worst <= 300)} |")
print(f"| at most 16 bytes a phrase | worst {memory_worst:.1f} bytes | {verdict(memory_worst <= 16)} |")
