#!/usr/bin/env bash
# Interop checks against the JDK's javap and the Jasmin assembler, over every
# class file of the system's Java packages (/usr/share/java):
#   1. corpus.py     extracts the distinct class files and sorts them by pool tags
#   2. diffcheck.py  default listing against javap -c -p -l
#   3. modern_diff.py  the -m listing of every class, newer ones included, and of the
#                    installed JDKs' classes that hold the kinds the jars lack (records,
#                    sealed classes, modules), against javap -c -p and javap -v:
#                    instructions and later attribute sections
#   4. modern_annotations.py  the -m annotation sections against javap -v, over the
#                    corpus and the class files of the installed JDKs
#   5. roundtrip.py  assembler listing -> jasmin -> javap, against the original
#   6. modern_numbers.py  every floating constant of the -m default listing against javap
#                    (the newest JDK's, which writes Java's shortest form), corpus and JDKs
#      notation.py   today's notation against the javap of JDK 25: every declaration line,
#                    mnemonic and class of a reference, over the first NOTATION_LIMIT (1500)
#                    classes of the corpus and of each JDK (NOTATION_LIMIT=0: all of them)
#   7. jasmin_names.py  names holding each kind of character, through the assembler listing
#                    and jasmin: every name reads back byte for byte, or assembling fails
#   8. archives.py   tessor -m on a selection of the jars and two JDK 17 jmods against the
#                    same classes extracted, as files in entry-name order and as a directory
#   9. jvm_archives.py  the JVM's own zip reader (tests/oracle/ZipOracle, java.util.zip.ZipFile)
#                    as the oracle: made-up archives of every shape it reads its own way, and
#                    every jar of the corpus; tessor -m lists, for each class name, the bytes
#                    the JVM gives, with only the shape's warnings
#  10. outdir.py     tessor -m -o jasmin -d T on a selection of the jars: one file per class
#                    entry, each equal to its listing on standard output, and the tree
#                    assembles with jasmin into the same classes as the single files
#  11. json_lines.py  tessor -m -o json on a selection of the corpus and of each JDK (the
#                    first $JSON_LINES_LIMIT classes of each, default 2000; 0 for all): each
#                    object rebuilds its class byte for byte, validates against the schema, and
#                    agrees with javap -v -p in its constants and instructions
#      json_mutations.py  every prefix and one-byte change of $JSON_MUTATIONS_CLASSES (6) small
#                    classes of the corpus and the newest JDK: a class that fails has its
#                    listing's error line and no object; every other object rebuilds it
#  12. images.py   tessor -m over the runtime images (each JDK's lib/modules and jlink'ed
#                    images with each compressor) against the classes jimage extract writes,
#                    and classes by name with JAVA_HOME set to each JDK
#  13. class_path.py  classes by name against the JVM's system class loader
#                    (tests/oracle/ClassPathOracle) under JDK 17 and JDK 25: made-up class paths
#                    (fake JDK classes, wildcards, empty and missing elements, jmods, a directory
#                    of the class's name, multi-release jars with every manifest shape); tessor
#                    lists the bytes the JVM loads, or says "Class not found" where it finds none
#  14. image_index.py  jlink'ed images with a few bytes of their index changed, against the
#                    JDK's jimage list ($IMAGE_MUTATIONS per image, default 100): where jimage
#                    refuses, "Damaged archive"; where both read, the same names; and a class
#                    named beyond ASCII jlink'ed into an image, found by its names
#  15. refs.py     tessor -m -o refs on a selection of the corpus and of each JDK (the first
#                    $REFS_LIMIT classes of each, default 2000; 0 for all): strict TSV of nine
#                    fields a row, and the rows with a pc one for one the constants javap 25
#                    -c -p names in its code comments
#  16. nested.py   every corpus jar inside a fat jar, a WAR and a WAR two levels down: listed
#                    as the jars alone, from standard input, by --files0-from, under -d below
#                    the inner archive's path, and one entry of each through its full name
# The corpus and the JDKs' class files are kept between runs in the cache folder ($TESSOR_CACHE,
# else $XDG_CACHE_HOME/tessor or ~/.cache/tessor), each under a key of what it was made from (the
# jars with their sizes and times, the JDK's release file and module image): when that changes,
# it is made anew. The JDKs are the newest JDK 25 and JDK 17 under /usr/lib/jvm; the run ends by
# saying which of them it covered.
# Environment: TESSOR (binary to test), TESSOR_CORPUS (corpus directory), TESSOR_CACHE (cache
# folder), INTEROP_JOBS (parallel workers, default: all cores).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
start=$(date +%s)

# shellcheck source=../support/oracles.sh
. "$repo/tests/support/oracles.sh"
need_command interop python3 "apt-get install python3"
need_command interop javap "install a JDK, e.g. apt-get install openjdk-17-jdk-headless"
if ! command -v jasmin >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  echo "interop: installing jasmin-sable"
  (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq jasmin-sable) \
    >/dev/null 2>&1 || echo "interop: could not install jasmin-sable"
fi
need_command interop jasmin "apt-get install jasmin-sable"

# The binary: $TESSOR, else build/tessor, else a build of our own.
if [ -z "${TESSOR:-}" ]; then
  if [ -x "$repo/build/tessor" ]; then
    TESSOR="$repo/build/tessor"
  else
    bdir="$repo/build-interop"
    echo "interop: building tessor in $bdir"
    cmake -S "$repo" -B "$bdir" -DTESSOR_TESTS=OFF >/dev/null &&
      cmake --build "$bdir" -j >/dev/null || { echo "interop: build failed"; exit 1; }
    TESSOR="$bdir/tessor"
  fi
fi
export TESSOR
echo "interop: testing $TESSOR"

jobs="${INTEROP_JOBS:-$(nproc 2>/dev/null || echo 2)}"
corpus_dir="$(python3 "$here/corpus.py" dir)"
python3 "$here/corpus.py" --dir "$corpus_dir" build || { echo "interop: corpus step failed"; exit 1; }
python3 "$here/corpus.py" --dir "$corpus_dir" stats
if [ "$(python3 "$here/corpus.py" --dir "$corpus_dir" list readable | wc -l)" = 0 ]; then
  missing interop "no readable class files in the jars of /usr/share/java" "apt-get install libguava-java, or any package with jars"
fi

# Each check's own status: 0 passed, 77 skipped (it says why), anything else failed. A
# skipped check makes the whole run a skip, never a pass; under CI it is a failure.
status=0
skipped=""
for check in diffcheck modern_diff modern_annotations modern_numbers notation roundtrip jasmin_names archives jvm_archives outdir json_lines json_mutations images class_path image_index refs nested; do
  rc=0
  limit=()
  [ "$check" = json_lines ] && limit=(--limit "${JSON_LINES_LIMIT:-2000}")
  [ "$check" = json_mutations ] && limit=(--classes "${JSON_MUTATIONS_CLASSES:-6}")
  [ "$check" = notation ] && limit=(--limit "${NOTATION_LIMIT:-1500}")
  [ "$check" = image_index ] && limit=(--count "${IMAGE_MUTATIONS:-100}")
  [ "$check" = refs ] && limit=(--limit "${REFS_LIMIT:-2000}")
  python3 "$here/$check.py" --corpus "$corpus_dir" --jobs "$jobs" "${limit[@]}" || rc=$?
  case $rc in
    0) ;;
    77) skipped="$skipped $check" ;;
    *) status=1 ;;
  esac
done

took=$(( $(date +%s) - start ))
echo "interop: $(python3 "$here/common.py" jdks)"
if [ $status != 0 ]; then
  echo "interop: FAILED in $took s"
elif [ -n "$skipped" ]; then
  [ "${CI:-}" = true ] && status=1 || status=77
  echo "interop: $([ $status = 1 ] && echo FAILED || echo SKIPPED), not run:$skipped ($took s)"
else
  echo "interop: PASSED in $took s"
fi
exit $status
