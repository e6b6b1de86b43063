#!/usr/bin/env bash
# The Windows installer and zip as a musician meets them. Both are made from this build
# into a private folder (makensis runs here, on the build machine); then, in a fresh wine
# prefix of this test's own: a silent install puts every file, attribute and uninstall
# field in place, and the installed zthost.exe and bundle render what the build's own
# render; a second install over the first (an upgrade) leaves no stale file and one
# uninstall entry; the uninstaller, run as the entry says, leaves nothing of ours. The
# unpacked zip plays the same.
#   installer.sh CMAKE PACKAGES_SCRIPT ZTHOST_EXE BUNDLE PRESETS PACKAGE VERSION VENDOR PLUGIN
set -euo pipefail
cmake=$1 packages_script=$2 zthost=$3 bundle=$4 presets=$5
package=$6 version=$7 vendor=$8 plugin=$9

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Without a display a crash prints a backtrace and exits instead of waiting for a click.
unset DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

echo "== making the packages"
out=$work/out
if ! "$cmake" -DZT_PACKAGE_OUT="$out" -P "$packages_script" >"$work/packages.log" 2>&1; then
    cat "$work/packages.log" >&2
    exit 1
fi
setup=$out/$package-$version-windows-x64-setup.exe
zip=$out/$package-$version-windows-x64.zip
for f in "$setup" "$zip"; do
    [ -f "$f" ] || { ls -la "$out" >&2; echo "FAIL: no $(basename "$f")" >&2; exit 1; }
done
echo "$(basename "$setup"): $(stat -c %s "$setup") bytes; $(basename "$zip"): $(stat -c %s "$zip") bytes"
# A 64-bit installer (the 32-bit kind would not even start under wine64), and nothing
# but the packages and their checksums left in the folder.
file -b "$setup" | grep -q '^PE32+ executable (GUI) x86-64' || fail "setup: $(file -b "$setup")"
[ "$(ls "$out" | wc -l)" -eq 4 ] || fail "more than the packages in the output: $(ls "$out")"
(cd "$out" && sha256sum --quiet -c ./*.sha256) || fail "a checksum file disagrees"

echo "== a fresh wine prefix"
wineboot -i >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
bundle_name=$(basename "$bundle")
win_bundle="C:\\Program Files\\Common Files\\VST3\\$bundle_name"
win_program_dir="C:\\Program Files\\$vendor\\$plugin"
installed_bundle="$drive/Program Files/Common Files/VST3/$bundle_name"
installed_presets="$drive/ProgramData/VST3 Presets/$vendor/$plugin"
program_dir="$drive/Program Files/$vendor/$plugin"
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
key="$uninstall\\$vendor $plugin"

# files_of DIR: every file below DIR, relative to it, sorted.
files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
# same_tree BUILT COPIED WHAT: the same files, byte for byte.
same_tree() {
    local listing
    if ! listing=$(diff <(files_of "$1") <(files_of "$2")); then
        fail "$3 differs from the build's: $listing"
        return
    fi
    while IFS= read -r f; do
        cmp -s "$1/$f" "$2/$f" || fail "$3: $f differs from the build's"
    done < <(files_of "$1")
}
# attributes WINDOWS_PATH: the attribute letters wine's attrib shows for the path.
attributes() {
    wine cmd /c attrib "$1" 2>/dev/null | tr -d '\r' | sed 's/\(.*\)[A-Z]:\\.*/\1/' | tr -d ' '
}
# reg_value NAME: a value of our uninstall entry, as reg query prints it.
reg_value() {
    wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $1    REG_[A-Z_]*    //p"
}

# The reference: the build's zthost.exe rendering the build's bundle in this prefix.
wine "$zthost" render "$bundle" -o "$work/reference.wav" >"$work/reference.render"
reference_peak=$(grep '^  peak' "$work/reference.render")
echo "the build's bundle: $reference_peak"
# plays ZTHOST BUNDLE WHAT: zthost info names the instrument and version, and the demo
# render gives the reference's peak and very file.
plays() {
    local info
    info=$(wine "$1" info "$2" 2>&1) || { fail "$3: zthost info: $info"; return; }
    grep -qF "$plugin" <<<"$info" || fail "$3: zthost info does not name $plugin"
    grep -qF "$version" <<<"$info" || fail "$3: zthost info does not give $version"
    wine "$1" render "$2" -o "$work/$3.wav" >"$work/$3.render" 2>&1 ||
        { fail "$3: zthost render: $(cat "$work/$3.render")"; return; }
    local peak
    peak=$(grep '^  peak' "$work/$3.render")
    echo "$3: $peak"
    [ "$peak" = "$reference_peak" ] || fail "$3: another peak"
    cmp -s "$work/$3.wav" "$work/reference.wav" || fail "$3: another file"
}

# check_installed: everything in place, as after any install.
check_installed() {
    same_tree "$bundle" "$installed_bundle" "the installed bundle"
    same_tree "$presets/$vendor/$plugin" "$installed_presets" "the installed presets"
    for f in zthost.exe README.txt LICENSE.txt uninstall.exe; do
        [ -f "$program_dir/$f" ] || fail "no $f in $program_dir"
    done
    # Explorer's folder icon: a hidden system desktop.ini in a system folder.
    local a
    a=$(attributes "$win_bundle\\desktop.ini")
    [[ $a == *S* && $a == *H* ]] || fail "desktop.ini's attributes: '$a'"
    a=$(attributes "$win_bundle\\PlugIn.ico")
    [[ $a == *H* ]] || fail "PlugIn.ico's attributes: '$a'"
    a=$(attributes "$win_bundle")
    [[ $a == *S* ]] || fail "the bundle folder's attributes: '$a'"

    local uninstaller="$win_program_dir\\uninstall.exe"
    local field expected
    while IFS='|' read -r field expected; do
        [ "$(reg_value "$field")" = "$expected" ] ||
            fail "uninstall entry: $field is '$(reg_value "$field")', not '$expected'"
    done <<EOF
DisplayName|$plugin
DisplayVersion|$version
Publisher|$vendor
InstallLocation|$win_program_dir
UninstallString|"$uninstaller"
QuietUninstallString|"$uninstaller" /S
DisplayIcon|$uninstaller,0
NoModify|0x1
NoRepair|0x1
EOF
    # The size in KiB of what was installed, the uninstaller aside.
    local bytes
    bytes=$(find "$installed_bundle" "$installed_presets" "$program_dir" -type f \
        ! -name uninstall.exe -printf '%s\n' | awk '{ s += $1 } END { print s }')
    [ "$(reg_value EstimatedSize)" = "$(printf '0x%x' $(((bytes + 1023) / 1024)))" ] ||
        fail "EstimatedSize $(reg_value EstimatedSize) for $bytes bytes"
    # Hosts find the presets where they look for them (zthost lists the VST 3 folders).
    local listed
    listed=$(wine "$program_dir/zthost.exe" preset list --tsv 2>&1 | tr -d '\r' | cut -f4)
    [ "$(grep -c . <<<"$listed")" -eq "$(files_of "$installed_presets" | wc -l)" ] ||
        fail "zthost preset list finds other presets: $listed"
    if grep -qvF "C:\\ProgramData\\VST3 Presets\\$vendor\\$plugin\\" <<<"$listed"; then
        fail "zthost preset list finds presets elsewhere: $listed"
    fi
}

echo "== silent install"
wine "$setup" /S || fail "setup /S exited with $?"
check_installed
# The DLL's folder holds the module alone: desktop.ini and PlugIn.ico sit at the top.
plays "$program_dir/zthost.exe" "$win_bundle" installed

echo "== upgrade: the same installer over the installed one"
echo stale >"$installed_bundle/Contents/x86_64-win/stale.dll"
mkdir -p "$installed_presets/Gone"
echo stale >"$installed_presets/Gone/Old.vstpreset"
wine "$setup" /S || fail "setup /S over the installed one exited with $?"
check_installed
entries=$(wine reg query "$uninstall" /s 2>/dev/null | tr -d '\r' |
    grep -c "^    DisplayName    REG_SZ    $plugin\$" || true)
[ "$entries" -eq 1 ] || fail "$entries uninstall entries of $plugin"

echo "== silent uninstall, as the entry's QuietUninstallString says"
# A batch file passes the string as it is; the uninstaller runs from a copy of itself, so
# its end is the end of the prefix's programs.
printf '@%s\r\n' "$(reg_value QuietUninstallString)" >"$drive/zt-uninstall.bat"
wine cmd /c 'C:\zt-uninstall.bat' || fail "the uninstaller exited with $?"
wineserver -w
for gone in "$installed_bundle" "$drive/ProgramData/VST3 Presets/$vendor" \
    "$drive/Program Files/$vendor"; do
    [ ! -e "$gone" ] || fail "left after uninstalling: $gone $(find "$gone" | head -5)"
done
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is left"; fi

echo "== the zip, unpacked"
mkdir "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "$zip")
top=$work/unpacked/$package-$version-windows-x64
same_tree "$bundle" "$top/$bundle_name" "the zip's bundle"
same_tree "$presets" "$top/VST3 Presets" "the zip's presets"
for f in zthost.exe README.txt LICENSE.txt INSTALL.txt; do
    [ -f "$top/$f" ] || fail "no $f in the zip"
done
grep -qF "$plugin $version for Windows x64" "$top/INSTALL.txt" || fail "INSTALL.txt's title"
grep -q $'\r$' "$top/INSTALL.txt" || fail "INSTALL.txt has no Windows line ends"
plays "$top/zthost.exe" "$top/$bundle_name" unpacked

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "the installer and the zip install, play, upgrade and uninstall"
