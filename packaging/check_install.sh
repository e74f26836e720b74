#!/usr/bin/env bash
# Installs a build into a scratch folder twice, under a plain prefix and under DESTDIR, checks
# that every file is in place, and runs the desktop entry, the AppStream metadata and the manual
# pages through their checkers. A checker that is not installed is skipped; the script then
# ends with 77, which the test takes as a skip, unless something failed.
# Every program named is checked for its binary and its manual page, and every program the
# build made in tools/ must be among those named, so a new tool cannot be left out of the install.
# Usage: check_install.sh BUILD_DIR SCRATCH_DIR PROGRAM...
set -uo pipefail
build=$1
scratch=$2
shift 2
programs=("$@")
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
skipped=()

fail() { echo "FAIL: $*"; failed=1; }

[ ${#programs[@]} -gt 0 ] || { echo "usage: check_install.sh BUILD_DIR SCRATCH_DIR PROGRAM..."; exit 2; }

expected=(
    share/applications/org.tavrix.Tavrix.desktop
    share/icons/hicolor/scalable/apps/org.tavrix.Tavrix.svg
    share/icons/hicolor/256x256/apps/org.tavrix.Tavrix.png
    share/metainfo/org.tavrix.Tavrix.metainfo.xml
    lib/udev/rules.d/60-tavrix-daq-board.rules
    share/doc/tavrix/README.md share/doc/tavrix/LICENSE share/doc/tavrix/club-server.md
)
for b in "${programs[@]}"; do
    expected+=("bin/$b" "share/man/man1/$b.1.gz")
done

# A program built in tools/ but not named here would be built and never installed.
while IFS= read -r made; do
    name=$(basename "$made")
    [[ " ${programs[*]} " == *" $name "* ]] || fail "$name is built but not installed"
done < <(find "$build/tools" -mindepth 2 -maxdepth 2 -type f -executable -name 'tavrix-*' 2>/dev/null)

check_tree() {
    local root=$1
    for f in "${expected[@]}"; do
        [ -e "$root/$f" ] || fail "$f is missing under $root"
    done
    for b in "${programs[@]}"; do
        if [ ! -x "$root/bin/$b" ]; then
            fail "bin/$b is not executable"
        elif ! QT_QPA_PLATFORM=offscreen "$root/bin/$b" --version 2>&1 | grep -qi "^$b "; then
            fail "bin/$b --version does not name the program"
        fi
    done
}

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install --prefix"; }
check_tree "$prefix"

DESTDIR=$scratch/destdir cmake --install "$build" --prefix /opt/tavrix >"$scratch/destdir.log" 2>&1 ||
    { cat "$scratch/destdir.log"; fail "cmake --install with DESTDIR"; }
check_tree "$scratch/destdir/opt/tavrix"
[ -e /opt/tavrix ] && fail "DESTDIR was ignored: /opt/tavrix exists"

# The package's scripts say nothing on a machine without a running udev daemon (a container,
# a chroot); with one, they tell it quietly.
for script in postinst:configure postrm:remove; do
    out=$(sh "$(dirname "$0")/debian/${script%%:*}" "${script##*:}" 2>&1) ||
        fail "debian/${script%%:*} ${script##*:} failed: $out"
    [ -z "$out" ] || fail "debian/${script%%:*} ${script##*:} printed: $out"
done

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$prefix/share/applications/org.tavrix.Tavrix.desktop" 2>&1)
    [ -z "$out" ] || fail "desktop-file-validate: $out"
else
    skipped+=(desktop-file-validate)
fi

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net \
        "$prefix/share/metainfo/org.tavrix.Tavrix.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
        { cat "$scratch/appstream.log"; fail "appstreamcli validate"; }
else
    skipped+=(appstreamcli)
fi

if command -v man >/dev/null; then
    for page in "$prefix"/share/man/man1/*.1.gz; do
        # groff's warnings (bad requests, lines that cannot be set) fail the page.
        text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$scratch/man.err")
        if [ -s "$scratch/man.err" ] || [ -z "$text" ]; then
            cat "$scratch/man.err"
            fail "man -l $(basename "$page")"
        fi
        grep -q "^NAME" <<<"$text" || fail "$(basename "$page") has no NAME section"
    done
else
    skipped+=(man)
fi

[ $failed -eq 0 ] || exit 1
if [ ${#skipped[@]} -gt 0 ]; then
    echo "Skipped, not installed: ${skipped[*]}"
    exit 77
fi
echo "Installed programs: ${programs[*]}"
echo "Install tree complete; desktop entry, metadata and manual pages pass their checkers."
