"""The JDKs installed on the machine, under /usr/lib/jvm, and the folders of their classes.

A JDK is a folder there with a release file (whose JAVA_VERSION gives its version) and a module
image; a link to a folder that is listed too is the same JDK. Its class files are extracted with
its own `jimage extract` into a cache folder (see cache.py) keyed by the JDK's folder, its
release file and its module image, so that another JDK, or an updated one, is extracted anew.
"""
import glob
import os
import re
import subprocess

from pytools import cache

JVM = "/usr/lib/jvm"
# What made a folder of JDK classes: bump when the extraction changes.
EXTRACTION = "jimage extract, all modules"


class Jdk:
    def __init__(self, home, version, release):
        self.home, self.version, self.release = home, version, release
        parts = version.split(".")
        self.major = int(parts[1] if parts[0] == "1" and len(parts) > 1 else re.match(r"\d+", parts[0]).group())

    def tool(self, name):
        return os.path.join(self.home, "bin", name)

    def label(self):
        return "JDK %d (%s)" % (self.major, self.version)


def installed(jvm=None):
    """Every JDK under jvm (by default JVM), by folder name, links left out where their folder
    is listed."""
    jvm = jvm or JVM
    try:
        names = sorted(os.listdir(jvm))
    except OSError:
        return []
    found, seen = [], set()
    for links in (False, True):
        for name in names:
            home = os.path.join(jvm, name)
            if os.path.islink(home) != links or os.path.realpath(home) in seen:
                continue
            try:
                with open(os.path.join(home, "release")) as fh:
                    release = fh.read()
            except OSError:
                continue
            m = re.search(r'^JAVA_VERSION="([^"]+)"', release, re.M)
            if not m or not re.match(r"\d", m.group(1)):
                continue
            seen.add(os.path.realpath(home))
            found.append(Jdk(home, m.group(1), release))
    return sorted(found, key=lambda j: os.path.basename(j.home))


def version_key(jdk):
    return [int(x) for x in re.findall(r"\d+", jdk.version)]


def newest(major=None, at_least=None, tool=None):
    """The newest installed JDK of that major version (or of at least that one) that has the
    tool named in its bin folder; None when there is none."""
    chosen = None
    for j in installed():
        if (major is not None and j.major != major) or (at_least is not None and j.major < at_least):
            continue
        if tool is not None and not os.access(j.tool(tool), os.X_OK):
            continue
        if chosen is None or version_key(j) > version_key(chosen):
            chosen = j
    return chosen


def classes_folder(jdk):
    return os.path.join(cache.root(), "jdk%d-classes" % jdk.major)


def classes_key(jdk):
    modules = os.path.join(jdk.home, "lib", "modules")
    return "JDK classes: %s\n%s\n%s\n%s\n%s" % (EXTRACTION, os.path.realpath(jdk.home), cache.file_key(modules),
                                                cache.file_key(jdk.tool("jimage")), jdk.release)


def extract_classes(jdk, folder):
    """Makes folder hold the JDK's class files (unless it holds them already); returns what
    cache.make says."""
    def fill(work):
        r = subprocess.run([jdk.tool("jimage"), "extract", "--dir", work,
                            os.path.join(jdk.home, "lib", "modules")],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if r.returncode != 0:
            raise RuntimeError("%s: jimage extract failed: %s" % (jdk.home, r.stdout.decode(errors="replace")[:300]))
        if not glob.glob(os.path.join(work, "*", "**", "*.class"), recursive=True):
            raise RuntimeError("%s: jimage extract gave no class files" % jdk.home)
    return cache.make(folder, classes_key(jdk), fill)


def has_classes(jdk, folder):
    """True when folder holds the JDK's classes, whole."""
    return os.path.exists(os.path.join(jdk.home, "lib", "modules")) and cache.current(folder, classes_key(jdk))
