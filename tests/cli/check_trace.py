#!/usr/bin/env python3
"""Checks a sondar-cli trace: the object form, events with their fields and a
category, metadata at time 0, a name and a sort index for every process and
thread that has events and for no other, and the complete events of each
thread nested (two of them are apart or one holds the other)."""
import json
import sys


def fail(message):
    print(message)
    sys.exit(1)


with open(sys.argv[1], encoding="utf-8") as f:
    trace = json.load(f)
if set(trace) != {"traceEvents", "displayTimeUnit"} or trace["displayTimeUnit"] != "ms":
    fail("not the object form with displayTimeUnit ms")

processes, threads, spans, used = set(), set(), {}, set()
sorted_processes, sorted_threads = set(), set()
for e in trace["traceEvents"]:
    ph = e["ph"]
    if not isinstance(e.get("cat"), str) or not e["cat"]:
        fail(f"no category {e}")
    if ph == "M":
        if e["ts"] != 0:
            fail(f"metadata not at 0 {e}")
        if e["name"] == "process_name":
            processes.add(e["pid"])
        elif e["name"] == "thread_name":
            threads.add((e["pid"], e["tid"]))
        elif e["name"] == "process_sort_index":
            sorted_processes.add(e["pid"])
        elif e["name"] == "thread_sort_index":
            sorted_threads.add((e["pid"], e["tid"]))
        else:
            fail(f"unknown metadata {e}")
        if "name" in e["args"] and not e["args"]["name"]:
            fail(f"empty name {e}")
        continue
    lane = (e["pid"], e["tid"])
    if ph == "C":
        if not isinstance(e["ts"], int) or not e["args"]:
            fail(f"bad counter {e}")
        continue
    used.add(lane)
    if not isinstance(e["ts"], int) or e["ts"] < 0:
        fail(f"bad ts {e}")
    if ph == "X":
        if not isinstance(e["dur"], int) or e["dur"] < 0:
            fail(f"bad dur {e}")
        spans.setdefault(lane, []).append((e["ts"], e["ts"] + e["dur"], e["name"]))
    elif ph == "i":
        if e["s"] != "t" or "message" not in e["args"]:
            fail(f"bad instant {e}")
    else:
        fail(f"unknown phase {e}")

for pid, tid in used:
    if pid not in processes or (pid, tid) not in threads:
        fail(f"no name for {pid}/{tid}")
    if pid not in sorted_processes or (pid, tid) not in sorted_threads:
        fail(f"no sort index for {pid}/{tid}")
if threads != used or processes != {pid for pid, _ in used}:
    fail(f"names for lanes without events: {threads - used}")
for lane, items in spans.items():
    # Earliest start first, and the longer of two with one start first.
    items.sort(key=lambda s: (s[0], -s[1]))
    open_spans = []
    for start, end, name in items:
        while open_spans and open_spans[-1][1] <= start:
            open_spans.pop()
        if open_spans and end > open_spans[-1][1]:
            outer = open_spans[-1]
            fail(f"{lane}: '{name}' [{start}, {end}] overlaps '{outer[2]}' [{outer[0]}, {outer[1]}]")
        open_spans.append((start, end, name))
