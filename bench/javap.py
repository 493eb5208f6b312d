#!/usr/bin/env python3
"""tessor-javap against JDK 25's javap, side by side, whole processes, output to /dev/null.

1. One class by name (`-c -p java.util.HashMap`, and `java.lang.Runnable` in the default
   view), each command run REPS times, alternating; the medians and javap / tessor-javap.
2. A whole jar (guava's, else the largest under /usr/share/java) in `-c -p`: javap given every
   class of it by name on the class path, against tessor-javap given the same names, and
   against tessor-javap given the jar itself (which lists each of its classes).

Nothing here is a test: the figures depend on the machine and on what else runs on it.

Usage: javap.py [--reps N] [--tessor BUILD/tessor]
"""
import argparse
import glob
import os
import statistics
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests"))
from pytools import jdks  # noqa: E402


def timed(argv, env):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=False)
    return time.perf_counter() - start


def medians(commands, reps, env):
    times = {k: [] for k in commands}
    for _ in range(reps):
        for k, argv in commands.items():
            times[k].append(timed(argv, env))
    return {k: statistics.median(v) for k, v in times.items()}


def jar_classes(jar):
    with zipfile.ZipFile(jar) as z:
        return sorted(n[:-6].replace("/", ".") for n in z.namelist()
                      if n.endswith(".class") and not n.startswith("META-INF/") and "-" not in n)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--reps", type=int, default=20)
    ap.add_argument("--tessor", default=os.path.join(ROOT, "build", "tessor"))
    args = ap.parse_args()
    jdk = jdks.newest(major=25, tool="javap")
    if jdk is None:
        print("javap bench: JDK 25's javap not found")
        return 77
    javap = jdk.tool("javap")
    tjavap = os.path.join(os.path.dirname(os.path.abspath(args.tessor)), "tessor-javap")
    env = dict(os.environ, LC_ALL="C", TZ="UTC", JAVA_HOME=jdk.home)
    env.pop("CLASSPATH", None)
    print("%-44s %10s %10s %8s" % ("run", "javap s", "tessor s", "ratio"))
    for label, opts in (("-c -p java.util.HashMap", ["-c", "-p", "java.util.HashMap"]),
                        ("java.lang.Runnable", ["java.lang.Runnable"])):
        m = medians({"javap": [javap] + opts, "tessor": [tjavap] + opts}, args.reps, env)
        print("%-44s %10.4f %10.4f %8.1f" % ("one class: " + label, m["javap"], m["tessor"], m["javap"] / m["tessor"]))
    jars = ["/usr/share/java/guava.jar"] if os.path.exists("/usr/share/java/guava.jar") else \
        sorted(glob.glob("/usr/share/java/*.jar"), key=os.path.getsize)[-1:]
    for jar in jars:
        names = jar_classes(jar)
        reps = max(3, args.reps // 6)
        m = medians({"javap": [javap, "-c", "-p", "-cp", jar] + names,
                     "names": [tjavap, "-c", "-p", "-cp", jar] + names,
                     "jar": [tjavap, "-c", "-p", jar]}, reps, env)
        label = "%s, %d classes, -c -p" % (os.path.basename(jar), len(names))
        print("%-44s %10.3f %10.3f %8.1f" % (label + " (names)", m["javap"], m["names"], m["javap"] / m["names"]))
        print("%-44s %10.3f %10.3f %8.1f" % (label + " (the jar)", m["javap"], m["jar"], m["javap"] / m["jar"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
