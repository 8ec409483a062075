#!/usr/bin/env bash
# package.sh [STEP...] — builds every package of the program into dist/.
#
# Steps (all of them when none is named):
#   windows  the Release programs of the presets windows-x64 and windows-x86, and for each
#            kalveroMonitorArgox-<version>-win64.msi / -win32.msi  per-user installer (wixl)
#            kalveroMonitorArgox-<version>-win64.zip / -win32.zip  the exe, the label tool and
#                                                                   its licences, to run
#                                                                   without installing
#   deb      the Release program of the preset native (Qt 6) and
#            kalvero-monitor-argox_<version>_<arch>.deb  (CPack: /usr/bin with the label
#                                                         tool, menu entry, icon, autostart
#                                                         entry, the fonts' licence)
#
# The version is the project's, from project(... VERSION ...) in CMakeLists.txt, as the build
# read it. Each step is a function package_<step> that builds what it needs and leaves its files
# in dist/; a new kind of package is a new function and its name in all_steps.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

readonly dist="$root/dist"
readonly program=kalveroMonitorArgox
# The command-line label tool, in every package beside the program.
readonly tool=kalveroVerEtiqueta
readonly all_steps=(windows deb)

# The version a configured build of PRESET read from CMakeLists.txt: major.minor.patch.
project_version() {
  local cache="$root/build/$1/CMakeCache.txt" part version=""
  for part in MAJOR MINOR PATCH; do
    version+=$(sed -n "s/^CMAKE_PROJECT_VERSION_$part:STATIC=//p" "$cache")
    [ "$part" = PATCH ] || version+=.
  done
  echo "$version"
}

# One Windows build: PRESET ARCH (x64/x86) NAME (win64/win32).
package_windows_build() {
  local preset="$1" arch="$2" name="$3" exe tool_exe version base
  bash scripts/thirdparty.sh "$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target "$program" "$tool"
  exe="$root/build/$preset/win/$program.exe"
  tool_exe="$root/build/$preset/labeltool/$tool.exe"
  version=$(project_version "$preset")
  base="$dist/$program-$version-$name"
  bash scripts/make-msi.sh --arch "$arch" --version "$version" --exe "$exe" --tool "$tool_exe" \
    --output "$base.msi"
  bash scripts/make-zip.sh --arch "$arch" --exe "$exe" --tool "$tool_exe" --output "$base.zip"
}

package_windows() {
  rm -f "$dist/$program"-*-win64.{msi,zip} "$dist/$program"-*-win32.{msi,zip}
  package_windows_build windows-x64 x64 win64
  package_windows_build windows-x86 x86 win32
}

package_deb() {
  rm -f "$dist"/kalvero-monitor-argox_*.deb
  cmake --preset native >/dev/null
  cmake --build --preset native --target "$program" "$tool"
  (cd "$root/build/native" && cpack -G DEB -B "$root/build/native/deb" >/dev/null)
  cp "$root"/build/native/deb/kalvero-monitor-argox_*.deb "$dist/"
}

steps=("$@")
((${#steps[@]})) || steps=("${all_steps[@]}")
for step in "${steps[@]}"; do
  if [[ " ${all_steps[*]} " != *" $step "* ]]; then
    echo "package.sh: unknown step '$step' (steps: ${all_steps[*]})" >&2
    exit 2
  fi
done

bash scripts/install-deps.sh
mkdir -p "$dist"
for step in "${steps[@]}"; do
  "package_$step"
done
echo "Packages in $dist:"
ls -l "$dist"
