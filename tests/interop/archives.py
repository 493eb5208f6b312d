#!/usr/bin/env python3
"""Archives and directories against the same classes as files.

For each archive (a deterministic selection of the jars under /usr/share/java and two jmod
files of the installed JDK 17, or with --all every one of them), the class entries are
extracted, and three runs must agree byte for byte on standard output and exit status, and on
standard error once the names are mapped:
    tessor -m ARCHIVE
    tessor -m -- FILE...        the extracted classes, given in byte order of the entry names
    tessor -m DIR               the directory holding them
An archive with two entries of one name, or a name that cannot be a path below the
directory, is compared as an archive against the files only.

Usage: archives.py [--tessor PATH] [--jobs N] [--all] [--jars N]
Exit status: 0 when every archive agrees, 1 otherwise, 77 when skipped.
"""
import argparse
import glob
import os
import shutil
import sys
import tempfile
import zipfile
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

JDK17_JMODS = "/usr/lib/jvm/java-17-openjdk-amd64/jmods"
SELECTED_JMODS = ["java.sql.jmod", "java.xml.jmod"]


def archives(all_of_them, jar_count):
    jars = sorted(glob.glob("/usr/share/java/*.jar"))
    jmods = sorted(glob.glob(os.path.join(JDK17_JMODS, "*.jmod")))
    if all_of_them:
        return jars, jmods
    # The selection: files, not the links that give them versioned names.
    jars = [j for j in jars if not os.path.islink(j)] or jars
    step = max(1, len(jars) // jar_count)
    return jars[::step][:jar_count], [j for j in jmods if os.path.basename(j) in SELECTED_JMODS]


def safe(name):
    parts = name.split("/")
    return not name.startswith("/") and all(p not in ("", ".", "..") for p in parts) and "\0" not in name


def compare(job):
    tessor, path = job
    work = tempfile.mkdtemp(prefix="tessor-archives-")
    try:
        with zipfile.ZipFile(path) as z:
            infos = [i for i in z.infolist() if i.filename.endswith(".class")]
            names = [i.filename for i in infos]
            with_dir = len(set(names)) == len(names) and all(safe(n) for n in names)
            root = os.path.join(work, "d")
            os.mkdir(root)
            files = []
            # Entries in byte order of their names, equal names in directory order.
            order = sorted(range(len(infos)), key=lambda k: (infos[k].filename.encode("utf-8", "surrogateescape"), k))
            for n, k in enumerate(order):
                data = z.read(infos[k])
                rel = infos[k].filename if with_dir else "f%06d.class" % n
                target = os.path.join(root, rel)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as fh:
                    fh.write(data)
                files.append((rel, infos[k].filename))
    except (zipfile.BadZipFile, OSError, NotImplementedError) as e:
        shutil.rmtree(work, ignore_errors=True)
        return path, 0, ["cannot extract: %s" % e]
    problems = []
    try:
        a = common.run([tessor, "-m", path])
        b = common.run([tessor, "-m", "--"] + [rel for rel, _ in files], cwd=root)
        err_b = b.stderr
        for rel, entry in files:
            err_b = err_b.replace(('"%s"' % rel).encode(), ('"%s!/%s"' % (path, entry)).encode())
        if a.stdout != b.stdout:
            problems.append("archive and files: standard output differs")
        if a.returncode != b.returncode:
            problems.append("archive and files: exit status %d and %d" % (a.returncode, b.returncode))
        if a.stderr != err_b:
            problems.append("archive and files: standard error differs")
        if with_dir:
            c = common.run([tessor, "-m", "d"], cwd=work)
            err_c = c.stderr.replace(b'"d/', ('"%s!/' % path).encode())
            if a.stdout != c.stdout:
                problems.append("archive and directory: standard output differs")
            if a.returncode != c.returncode or a.stderr != err_c:
                problems.append("archive and directory: standard error or exit status differs")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return path, len(files), problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jobs", type=int, default=common.cores())
    ap.add_argument("--all", action="store_true", help="every jar and every jmod, not a selection")
    ap.add_argument("--jars", type=int, default=10)
    ap.add_argument("--corpus", help="ignored (the interop runner passes it to every check)")
    args = ap.parse_args()
    if not args.tessor:
        print("archives: SKIPPED, no tessor binary (build it first)")
        return 77
    jars, jmods = archives(args.all, args.jars)
    if not jars or not jmods:
        what = "no jars under /usr/share/java" if not jars else "no jmod files under " + JDK17_JMODS
        print("archives: %s, %s" % ("FAILED" if os.environ.get("CI") == "true" else "SKIPPED", what))
        return 1 if os.environ.get("CI") == "true" else 77
    tessor = os.path.abspath(args.tessor)
    jobs = [(tessor, p) for p in jars + jmods]
    with Pool(args.jobs) as pool:
        results = pool.map(compare, jobs)
    classes = sum(n for _, n, _ in results)
    bad = [(p, probs) for p, _, probs in results if probs]
    print("archives: %d jars and %d jmods, %d classes compared, %d archives differing" % (
        len(jars), len(jmods), classes, len(bad)))
    for p, probs in bad[:20]:
        print("  %s: %s" % (p, "; ".join(probs)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
