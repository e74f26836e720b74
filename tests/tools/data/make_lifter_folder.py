#!/usr/bin/env python3
"""Writes the recorded lifts of one lifter as an athlete folder of repetitions files (one file a
set, dated and loaded as the set was) and, computed here on their own, the load-velocity figures
tavrix-profile must print for that folder: EXPECTED.csv for the default session (the latest day
with three loads of the exercise), and beside it EXPECTED_all.csv for `--session all
--target-velocity 0.5`. Student's t comes from integrating its density (Simpson's rule), and the
interval ends from bisecting the prediction band itself, not from the program's closed forms.

    make_lifter_folder.py SETS.json OUT_FOLDER EXPECTED.csv

SETS.json is openbarbell-v3-sets.json of the shared lifting data. Removed sets and repetitions
are left out, and so are the device's artefacts (mean velocities no barbell reaches), which the
program's own repetition detection never lists.
"""
import json
import math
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
    """Only exact names have a default."""
    return {"bench press": 0.17, "squat": 0.30, "back squat": 0.30, "full squat": 0.30,
            "deadlift": 0.15}.get(" ".join(exercise.lower().split()))


def t_cdf(t, nu):
    c = math.exp(math.lgamma((nu + 1) / 2) - math.lgamma(nu / 2)) / math.sqrt(nu * math.pi)
    steps = 20000
    h = t / steps
    total = 0.0
    for i in range(steps + 1):
        x = i * h
        w = 1 if i in (0, steps) else (4 if i % 2 else 2)
        total += w * c * (1 + x * x / nu) ** (-(nu + 1) / 2)
    return 0.5 + total * h / 3


def t975(nu, cache={}):
    if nu not in cache:
        lo, hi = 0.0, 20.0
        for _ in range(60):
            mid = (lo + hi) / 2
            lo, hi = (mid, hi) if t_cdf(mid, nu) < 0.975 else (lo, mid)
        cache[nu] = (lo + hi) / 2
    return cache[nu]


def bisect(above, a, b):
    if above(a) == above(b):
        return None
    for _ in range(200):
        m = (a + b) / 2
        if above(m) == above(a):
            a = m
        else:
            b = m
    return (a + b) / 2


def profile_fields(pts, mvt, target):
    """Slope;Intercept;R2;MVT;OneRM;OneRMLow;OneRMHigh[;Load;Low;High] of the points."""
    n = len(pts)
    empty_estimate = ["", "", ""]
    mvt_text = fixed(mvt, 2) if mvt is not None else ""
    if n < 2:
        return ["", "", "", mvt_text] + empty_estimate + (empty_estimate if target else [])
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

    def estimate(v):
        if not slope < 0:
            return empty_estimate
        load = (v - intercept) / slope
        if not load > 0:
            return empty_estimate
        if n < 3:
            return [fixed(load, 1), "", ""]
        k = t975(n - 2) * math.sqrt(res / (n - 2))

        def half(x):
            return k * math.sqrt(1 + 1 / n + (x - mx) ** 2 / sxx)
        high = bisect(lambda x: intercept + slope * x + half(x) > v, load, load + 1e5)
        low = bisect(lambda x: intercept + slope * x - half(x) > v, 0.0, load)
        if high is None or low is None:
            return [fixed(load, 1), "", ""]
        return [fixed(load, 1), fixed(low, 1), fixed(high, 1)]

    fields = [fixed(slope, 5), fixed(intercept, 3), fixed(r2, 3), mvt_text]
    fields += estimate(mvt) if mvt is not None else empty_estimate
    if target:
        fields += estimate(target)
    return fields


def best_per_load(sets):
    best = {}
    for _, load, v in sets:
        best[load] = max(best.get(load, 0.0), v)
    return [(float(k), v) for k, v in best.items()]


def main(source, folder, expected_path):
    sets = json.load(open(source))
    os.makedirs(folder, exist_ok=True)
    header = ("Name;Test;Load;N\xb0Rep;Time;Lasting;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;"
              "ShiftOnMaxSpeed;Duration;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;ShiftOnMaxSpeed;"
              "NOTE;")
    sessions = {}  # exercise -> [(day, load text, best m/s)]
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
        sessions.setdefault(exercise, []).append((start.strftime("%Y-%m-%d"), load, best))

    header = "Exercise;Session;Sets;Loads;Slope;Intercept;R2;MVT;OneRM;OneRMLow;OneRMHigh"
    latest = [header]
    pooled = [header + ";LoadForVelocity;LoadForVelocityLow;LoadForVelocityHigh"]
    for exercise in sorted(sessions):
        sets = sessions[exercise]
        mvt = threshold(exercise)
        days = sorted({d for d, _, _ in sets})
        full = [d for d in days if len({l for dd, l, _ in sets if dd == d}) >= 3]
        day = full[-1] if full else days[-1]
        of_day = [x for x in sets if x[0] == day]
        pts = best_per_load(of_day)
        latest.append(";".join([exercise, day, str(len(of_day)), str(len(pts))] +
                               profile_fields(pts, mvt, None)))
        pts = best_per_load(sets)
        pooled.append(";".join([exercise, "all", str(len(sets)), str(len(pts))] +
                               profile_fields(pts, mvt, 0.5)))
    for path, out in ((expected_path, latest),
                      (expected_path.replace(".csv", "_all.csv"), pooled)):
        with open(path, "w", newline="\n") as f:
            f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
