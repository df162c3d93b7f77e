#!/usr/bin/env bash
# Builds the Debian package out/rillmark_<version>_<arch>.deb (or into the
# folder given) from a release build without tests, and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
out=$(realpath -m "${1:-out}")
build=build/package
# Debian's hardening flags, all of them, as a Debian build would use.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DRILLMARK_INSTALL_GAMEDIR=games -DBUILD_TESTING=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out/cpack")
mv "$out"/cpack/rillmark_*.deb "$out"/
rm -rf "$out/cpack"
deb=$(ls -t "$out"/rillmark_*.deb | head -n 1)
echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Section Maintainer Depends
echo "== lintian"
lintian --fail-on error --info "$deb"
echo "package: $deb (install with: sudo apt-get install $deb)"
