#!/usr/bin/env bash
# Builds the packages musicians install into dist/: ztsynth_<version>_amd64.deb
# (apt install ./dist/ztsynth_<version>_amd64.deb) and the portable
# ztsynth-<version>-linux-x86_64.tar.gz for any distribution; for Windows x64 the
# installer ztsynth-<version>-windows-x64-setup.exe and ztsynth-<version>-windows-x64.zip
# to copy from by hand. The version is the one in the top CMakeLists.txt. Builds the
# project (build, and build-windows for Windows) first when a build is missing or stale.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# The Debian changelog is dated by the last commit, not by the day the package is made.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"

# CPack keeps its staging tree next to the packages: it stays in the build folder.
rm -rf build/packages
cpack --config build/CPackConfig.cmake -B build/packages
mkdir -p dist
for f in build/packages/*.deb build/packages/*.tar.gz; do
    mv -f "$f" "$f.sha256" dist/
done

# The Windows packages come from the cross build, which takes the native build's presets.
bash scripts/build-windows.sh build build-windows
cmake -DZT_PACKAGE_OUT=dist -P build-windows/packaging/windows/packages.cmake
ls -l dist/
