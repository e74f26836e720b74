#!/usr/bin/env python3
"""Writes the recorded lifts of one lifter as an athlete folder of repetitions files (one file a
set, dated and loaded as the set was) and, computed here on their own, the load-velocity figures
tavrix-profile must print for that folder.

    make_lifter_folder.py SETS.json OUT_FOLDER EXPECTED.csv

SETS.json is openbarbell-v3-sets.json of the shared lifting data. Removed sets and repetitions
are left out, and so are the device's artefacts (mean velocities no barbell reaches), which the
program's own repetition detection never lists.
"""
import json
import os
import re
import sys
from datetime import datetime, timezone
from decimal import Decimal, ROUND_HALF_UP

LB = 0.45359237


def fixed(value, decimals):
    """As the program writes numbers: from the shortest form, halves away from zero."""
    q = Decimal(1).scaleb(-decimals)
    text = str(Decimal(repr(float(value))).quantize(q, rounding=ROUND_HALF_UP))
    return "0" + text[2:] if text.startswith("-0") and Decimal(text) == 0 else text


def threshold(exercise):
    name = exercise.lower()
    if "deadlift" in name:
        return 0.15
    if "bench" in name:
        return 0.17
    return 0.30


def main(source, folder, expected_path):
    sets = json.load(open(source))
    os.makedirs(folder, exist_ok=True)
    header = ("Name;Test;Load;N\xb0Rep;Time;Lasting;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;"
              "ShiftOnMaxSpeed;Duration;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;ShiftOnMaxSpeed;"
              "NOTE;")
    points = {}  # exercise -> {load text: best m/s}
    counts = {}
    used_names = set()
    for key in sorted(sets):
        s = sets[key]
        if (s["removed"] or not s["exercise"] or not s["initialStartTime"]
                or not s["weight"]):
            continue
        start = datetime.strptime(s["initialStartTime"], "%Y-%m-%dT%H:%M:%S.%fZ").replace(
            tzinfo=timezone.utc)
        try:
            weight = float(s["weight"])
        except ValueError:  # a range such as "135-185" names no one load
            continue
        kg = weight * (LB if s["metric"] == "lbs" else 1.0)
        load = fixed(kg, 1)
        rows = []
        for r in s["reps"]:
            d = r["data"]
            if r["removed"] or d[0] != "-3456.0":
                continue
            mean = float(d[2])
            if not (0 < mean < 2.5):
                continue
            duration = float(d[7]) / 1e6
            shift = float(d[3])
            peak = float(d[4])
            at = float(d[5]) / 100
            t = datetime.strptime(r["time"], "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=timezone.utc)
            conc = [fixed((t - start).total_seconds(), 2), fixed(duration, 2), fixed(shift, 0),
                    fixed(mean * 1000, 0), fixed(peak * 1000, 0), fixed(at * duration, 2),
                    fixed(at * shift, 0)]
            # The list shows the figures (whole mm/s, hundredths of s); the file adds ".00".
            values = [fixed(float(v), 2) for v in conc] + ["0.00"] * 6
            rows.append(values)
        if not rows:
            continue
        exercise = s["exercise"]
        lines = [start.strftime("%d %m %Y") + ";" + f"{start.hour}:{start.minute:02d}:{start.second};",
                 header]
        for i, values in enumerate(rows):
            lines.append(";".join(["Lifter", exercise, load, f" {i + 1} "] + values) + ";;")
        stem = re.sub(r"[^A-Za-z0-9]+", "_", exercise) + start.strftime("_%y%m%d_%H%M%S")
        name = stem
        n = 1
        while name in used_names:
            n += 1
            name = f"{stem}_{n}"
        used_names.add(name)
        with open(os.path.join(folder, name + ".csv"), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))
        best = max(float(v[3]) for v in rows) / 1000
        per_load = points.setdefault(exercise, {})
        per_load[load] = max(per_load.get(load, 0.0), best)
        counts[exercise] = counts.get(exercise, 0) + 1

    out = ["Exercise;Sets;Loads;Slope;Intercept;R2;MVT;OneRM"]
    for exercise in sorted(points):
        pts = [(float(k), v) for k, v in points[exercise].items()]
        n = len(pts)
        mvt = threshold(exercise)
        fields = [exercise, str(counts[exercise]), str(n)]
        if n < 2:
            fields += ["", "", "", fixed(mvt, 2), ""]
        else:
            mx = sum(p[0] for p in pts) / n
            my = sum(p[1] for p in pts) / n
            sxx = sum((p[0] - mx) ** 2 for p in pts)
            sxy = sum((p[0] - mx) * (p[1] - my) for p in pts)
            syy = sum((p[1] - my) ** 2 for p in pts)
            slope = sxy / sxx
            intercept = my - slope * mx
            # R² from the residuals, the textbook way round.
            res = sum((p[1] - (intercept + slope * p[0])) ** 2 for p in pts)
            r2 = 1 - res / syy if syy > 0 else 1.0
            one_rm = (mvt - intercept) / slope if slope < 0 else None
            fields += [fixed(slope, 5), fixed(intercept, 3), fixed(r2, 3), fixed(mvt, 2),
                       fixed(one_rm, 1) if one_rm and one_rm > 0 else ""]
        out.append(";".join(fields))
    with open(expected_path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
