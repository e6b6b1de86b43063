#!/usr/bin/env bash
# The packages as a musician meets them, made by CPack from this (already built) tree
# into a private folder: the Debian package's control data, contents and lintian's
# verdict, the package unpacked and played from there, its manual page, and the portable
# archive unpacked into a private home the way its INSTALL text says.
#   check-packages.sh BUILD_DIR SOURCE_DIR VERSION CLASS_VERSION
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
version=$3
class_version=$4 # the VST 3 classes': the release and a build number

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# expect_in TEXT NEEDLE WHAT: TEXT holds NEEDLE (a fixed string).
expect_in() {
    grep -qF -- "$2" <<<"$1" || fail "$3: no '$2'"
}

echo "== making the packages"
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
deb="$work/out/ztsynth_${version}_amd64.deb"
tgz="$work/out/ztsynth-${version}-linux-x86_64.tar.gz"
for f in "$deb" "$tgz"; do
    [ -f "$f" ] || { ls -l "$work/out" >&2; fail "no $(basename "$f")"; exit 1; }
done

echo "== the Debian package's control data"
info=$(dpkg-deb --info "$deb")
for field in "Package: ztsynth" "Version: $version" "Architecture: amd64" "Section: sound" \
    "Priority: optional" "Maintainer: Ventrik <support@ventrik.example.org>" \
    "Description: polyphonic synthesizer plug-in" "Homepage: https://"; do
    expect_in "$info" "$field" "control"
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# dpkg-shlibdeps names the packages of every library the modules and zthost load.
for package in libc6 libstdc++6 libcairo2 libpango-1.0-0 libx11-6 libjack; do
    expect_in "$depends" "$package" "Depends"
done
if grep -qE "/tmp|$build|$source" <<<"$info"; then
    fail "the control data names a build folder"
fi
# Every dependency is a package this system's apt can install (they are installed here:
# the build linked against them).
if ! apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    fail "apt-get cannot satisfy Depends"
fi

echo "== the Debian package's files"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|/$||' >"$work/contents"
# files_of DIR: every file below DIR, relative to it, sorted.
files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
# expect_tree BUILT_DIR PACKAGE_DIR LISTING: every file the build made in BUILT_DIR is in
# the listing below PACKAGE_DIR, so nothing a bundle gains is left behind.
expect_tree() {
    local missing
    missing=$(comm -23 <(files_of "$1") \
        <(awk -v dir="$2/" 'index($0, dir) == 1 { print substr($0, length(dir) + 1) }' "$3" |
            LC_ALL=C sort))
    [ -z "$missing" ] || fail "missing below $2: $missing"
}
expect_tree "$build/ztSynth.vst3" ./usr/lib/vst3/ztSynth.vst3 "$work/contents"
expect_tree "$build/ztSynth.lv2" ./usr/lib/lv2/ztSynth.lv2 "$work/contents"
expect_tree "$build/vstpresets" ./usr/share/vst3/presets "$work/contents"
for path in ./usr/bin/zthost ./usr/share/man/man1/zthost.1.gz \
    ./usr/share/doc/ztsynth/copyright ./usr/share/doc/ztsynth/changelog.gz \
    ./usr/share/doc/ztsynth/README.md \
    "./usr/share/vst3/presets/Ventrik/ZT Analog Synthesizer/Pads/Warm Pad.vstpreset"; do
    grep -qxF -- "$path" "$work/contents" || fail "no $path in the package"
done
# Nothing but the folders above: no /usr/local, no build tree.
stray=$(grep -vxE '\.|\./usr|\./usr/(bin|lib|share|share/man|share/man/man1|share/doc|share/vst3)|'\
'\./usr/lib/(vst3|lv2)|\./usr/bin/zthost|\./usr/share/man/man1/zthost\.1\.gz|'\
'\./usr/(lib/vst3/ztSynth\.vst3|lib/lv2/ztSynth\.lv2|share/doc/ztsynth|share/vst3/presets)(/.*)?' \
    "$work/contents" || true)
[ -z "$stray" ] || fail "files outside the package's folders: $stray"

echo "== lintian"
# Errors and warnings fail; what stays is informational (see the package's notes).
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
    fail "lintian"
fi
grep -v "running with root privileges" "$work/lintian.log" || true

# check_binaries ROOT: every ELF file below ROOT is stripped, has no RPATH or RUNPATH and
# names neither the build nor the source folder nor /tmp.
check_binaries() {
    local count=0 file
    while IFS= read -r -d '' file; do
        [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
        count=$((count + 1))
        file -b "$file" | grep -q ', stripped' || fail "not stripped: $file"
        if readelf -d "$file" | grep -qE 'RPATH|RUNPATH'; then fail "RPATH in $file"; fi
        if strings -a "$file" | grep -qE "/tmp/|$build|$source"; then
            fail "a build path in $file"
        fi
    done < <(find "$1" -type f -print0)
    [ "$count" -ge 3 ] || fail "only $count ELF files below $1"
}

# check_plays ZTHOST BUNDLE WHAT: the bundle loads and renders the demo phrase to the
# build tree's bundle's very samples.
check_plays() {
    local out
    out=$("$1" info "$2") || { fail "$3: zthost info"; return; }
    expect_in "$out" "ZT Analog Synthesizer" "$3: info"
    expect_in "$out" "$version" "$3: info"
    "$1" render "$2" -o "$work/$3.wav" >"$work/$3.render" || { fail "$3: zthost render"; return; }
    local peak
    peak=$(grep '^  peak' "$work/$3.render")
    echo "$3: $peak"
    [ "$peak" = "$(grep '^  peak' "$work/reference.render")" ] || fail "$3: another peak"
    # The same render writes the same file, byte for byte.
    cmp -s "$work/$3.wav" "$work/reference.wav" || fail "$3: another file"
}
"$build/host/zthost" render "$build/ztSynth.vst3" -o "$work/reference.wav" >"$work/reference.render"

echo "== the Debian package unpacked"
root="$work/root"
dpkg -x "$deb" "$root"
check_binaries "$root"
check_plays "$root/usr/bin/zthost" "$root/usr/lib/vst3/ztSynth.vst3" deb
[ "$("$root/usr/bin/zthost" --version)" = "zthost $version" ] || fail "zthost --version"
LV2_PATH="$root/usr/lib/lv2" lv2info urn:ventrik:ztsynth >"$work/lv2info.log" 2>&1 ||
    fail "lv2info cannot read the packaged LV2 bundle"
# The version as hosts read it without loading the modules: moduleinfo.json, and the LV2
# manifest's pair, both even (LV2's mark of a release) and the minor one not zero.
moduleinfo="$root/usr/lib/vst3/ztSynth.vst3/Contents/Resources/moduleinfo.json"
grep -qF "\"Version\": \"$class_version\"" "$moduleinfo" ||
    fail "moduleinfo.json: not version $class_version"
manifest="$root/usr/lib/lv2/ztSynth.lv2/manifest.ttl"
minor=$(sed -n 's/.*lv2:minorVersion \([0-9]*\).*/\1/p' "$manifest")
micro=$(sed -n 's/.*lv2:microVersion \([0-9]*\).*/\1/p' "$manifest")
if [ -z "$minor" ] || [ -z "$micro" ] || [ "$minor" -eq 0 ] || [ $((minor % 2)) -ne 0 ] ||
    [ $((micro % 2)) -ne 0 ]; then
    fail "the LV2 manifest's version $minor.$micro is no release"
fi

echo "== the manual page"
page="$root/usr/share/man/man1/zthost.1.gz"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man -l"
if [ -s "$work/man.err" ]; then
    cat "$work/man.err" >&2
    fail "man -l warns"
fi
expect_in "$(cat "$work/man.txt")" "zthost $version" "man page"
# man finds it by name where the package puts it.
[ "$(MANPATH="$root/usr/share/man" man -w zthost)" = "$page" ] || fail "man zthost finds no page"
# Every verb and option zthost's help names is in the page's source.
source_text=$(zcat "$page" | sed 's/\\-/-/g')
help=$("$root/usr/bin/zthost" --help)
while read -r verb; do
    grep -qE "^\.BI? \"?$verb " <<<"$source_text" || fail "man page: no verb $verb"
done < <(sed -n 's/^  \([a-z]\+\) .*/\1/p' <<<"$help")
for option in $(grep -oE -- '(^|[ [|])--?[a-z][a-z-]*' <<<"$help" | tr -d ' [|' | sort -u); do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$source_text" || fail "man page: no $option"
done

echo "== the portable archive in a private home"
home="$work/home"
mkdir -p "$home"
tar -xzf "$tgz" -C "$work"
top="$work/ztsynth-${version}-linux-x86_64"
[ "$(tar -tzf "$tgz" | cut -d/ -f1 | sort -u)" = "ztsynth-${version}-linux-x86_64" ] ||
    fail "the archive has more than one top folder"
for f in INSTALL LICENSE README.md zthost; do [ -f "$top/$f" ] || fail "no $f in the archive"; done
check_binaries "$top"
install_text=$(cat "$top/INSTALL")
expect_in "$install_text" "$version" "INSTALL"
for elf in ztSynth.vst3/Contents/x86_64-linux/ztSynth.so ztSynth.lv2/ztSynth_dsp.so zthost; do
    expect_in "$install_text" "$elf:" "INSTALL"
done
expect_in "$install_text" "libc.so.6" "INSTALL"
# As INSTALL says: the folders copied to ~/.vst3 and ~/.lv2.
(
    cd "$top"
    HOME=$home
    mkdir -p ~/.vst3 ~/.lv2
    cp -r ztSynth.vst3 presets ~/.vst3/
    cp -r ztSynth.lv2 ~/.lv2/
)
check_plays "$top/zthost" "$home/.vst3/ztSynth.vst3" archive
expect_tree "$build/vstpresets" presets <(cd "$home/.vst3" && find presets -type f)
listed=$(HOME=$home "$top/zthost" preset list "$home/.vst3/presets" --tsv | wc -l)
[ "$listed" -eq "$(files_of "$build/vstpresets" | wc -l)" ] || fail "zthost lists $listed presets"
LV2_PATH="$home/.lv2" lv2info urn:ventrik:ztsynth >/dev/null 2>&1 ||
    fail "lv2info cannot read the archive's LV2 bundle"

echo "== sizes"
(cd "$work/out" && stat -c '%s bytes  %n' "$(basename "$deb")" "$(basename "$tgz")")
[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all checks passed"
