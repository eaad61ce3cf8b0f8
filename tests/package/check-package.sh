#!/usr/bin/env bash
# Makes the Debian package from the build folder and checks it: exactly the programs and
# the manual pages and the figure library, dependencies found by dpkg-shlibdeps, and programs
# that run from the unpacked tree (the version, figures from the example view, drawn through
# the library the programs find in lib/duplora).
#   check-package.sh BUILD_FOLDER SOURCE_FOLDER VERSION PROGRAM...
set -uo pipefail
build=$1 source=$2 version=$3
shift 3
programs=("$@")
failed=0
fail() { echo "FAIL: $*"; failed=1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  fail "cpack failed"
  exit 1
fi
deb=("$scratch"/out/duplora_"$version"_*.deb)
[ -f "${deb[0]}" ] || { fail "no duplora_${version}_ARCH.deb made"; exit 1; }

expected=()
for program in "${programs[@]}"; do
  expected+=("./usr/bin/$program")
done
expected+=("./usr/lib/duplora/duplora-figures.so")
for page_source in "$source"/man/*.scd; do
  page=$(basename "$page_source" .scd)
  expected+=("./usr/share/man/man${page##*.}/$page.gz")
done
actual=$(dpkg-deb -c "${deb[0]}" | awk '$1 !~ /^d/ { print $6 }' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "files in the package:
$actual
wanted:
$wanted"

depends=$(dpkg-deb -f "${deb[0]}" Depends)
for library in libc6 libncursesw6 libchafa0 libcairo2 libpng16-16; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q "libvterm" <<<"$depends" && fail "Depends names libvterm, which only the tests use"

root=$scratch/root
dpkg-deb -x "${deb[0]}" "$root"
for program in "${programs[@]}"; do
  [ -x "$root/usr/bin/$program" ] || fail "$program is not an executable in the package"
done
shown=$("$root/usr/bin/duplora" --version 2>&1)
[ "$shown" = "duplora $version" ] || fail "duplora --version says: $shown"

work=$scratch/work
mkdir -p "$work"
cp "$source/docs/example.dpl" "$work/"
if (cd "$work" && "$root/usr/bin/duplora-export" example.dpl screen.png --screen &&
    "$root/usr/bin/duplora-export" example.dpl figure.png --dpi 100 &&
    "$root/usr/bin/duplora-export" example.dpl figure.pdf); then
  file "$work/screen.png" | grep -q "PNG image data, 1280 x 960" || fail "screen.png: $(file "$work/screen.png")"
  file "$work/figure.png" | grep -q "PNG image data, 1113 x 464" || fail "figure.png: $(file "$work/figure.png")"
  file "$work/figure.pdf" | grep -q "PDF document" || fail "figure.pdf: $(file "$work/figure.pdf")"
else
  fail "duplora-export from the package failed"
fi
for page in "$root"/usr/share/man/man1/*.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
exit $failed
