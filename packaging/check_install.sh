#!/usr/bin/env bash
# Installs a build into a scratch folder twice, under a plain prefix and under DESTDIR, checks
# that every file is in place, and runs the desktop entry, the AppStream metadata and the manual
# pages through their checkers. A checker that is not installed is skipped; the script then
# ends with 77, which the test takes as a skip, unless something failed.
# Usage: check_install.sh BUILD_DIR SCRATCH_DIR
set -uo pipefail
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
skipped=()

fail() { echo "FAIL: $*"; failed=1; }

expected=(
    bin/tavrix bin/tavrix-analyze bin/tavrix-board-sim bin/tavrix-log
    share/applications/org.tavrix.Tavrix.desktop
    share/icons/hicolor/scalable/apps/org.tavrix.Tavrix.svg
    share/icons/hicolor/256x256/apps/org.tavrix.Tavrix.png
    share/metainfo/org.tavrix.Tavrix.metainfo.xml
    share/man/man1/tavrix.1.gz share/man/man1/tavrix-analyze.1.gz
    share/man/man1/tavrix-board-sim.1.gz share/man/man1/tavrix-log.1.gz
    lib/udev/rules.d/60-tavrix-daq-board.rules
    share/doc/tavrix/README.md share/doc/tavrix/LICENSE share/doc/tavrix/club-server.md
)

check_tree() {
    local root=$1
    for f in "${expected[@]}"; do
        [ -e "$root/$f" ] || fail "$f is missing under $root"
    done
    for b in tavrix tavrix-analyze tavrix-board-sim tavrix-log; do
        [ -x "$root/bin/$b" ] || fail "bin/$b is not executable"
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
echo "Install tree complete; desktop entry, metadata and manual pages pass their checkers."
