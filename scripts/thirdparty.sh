#!/usr/bin/env bash
# thirdparty.sh PRESET... — the libraries the Windows builds link that Debian ships for Linux
# only, cross-compiled with MinGW-w64 from Debian's own source packages.
#
#   bash scripts/thirdparty.sh windows-x64 windows-x86
#   bash scripts/thirdparty.sh --prefix windows-x64     (prints the prefix, builds nothing)
#
# For each Windows preset, each library is built from the source package of the very version the
# Linux build links (the installed -dev package's source version; scripts/install-deps.sh installs
# it) and installed into build/thirdparty/<triple>/ (include/, lib/, and the library's licence as
# share/licenses/<library>/LICENSE), where cmake/mingw-common.cmake lets the presets find it.
# Done once: a library is built again only when that version or this script changes (its stamp,
# share/kalvero-thirdparty/<library>.version, holds both and is written last, so an interrupted
# build is redone).
#
# The sources come from the machine's own apt archive through `apt-get source`: the deb-src
# entries are derived from the machine's apt sources (/etc/apt/sources.list and
# /etc/apt/sources.list.d/), written into a private apt configuration under build/thirdparty/apt/
# with its own lists and cache, so the system's apt setup is left as it is.
#
# A new library is a function library_<name> that sets the variables below, the functions
# build_<name> SOURCE_DIR PREFIX TRIPLE and licence_<name> SOURCE_DIR (its licence on stdout), and
# its name in all_libraries.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

readonly all_libraries=(zint sqlite3)
readonly thirdparty="$root/build/thirdparty"
readonly apt_dir="$thirdparty/apt"
readonly sources_dir="$thirdparty/src"
readonly jobs=8

# The compilers' triple of each Windows preset (as its toolchain file names it).
triple_of_preset() {
  case "$1" in
    windows-x64) echo x86_64-w64-mingw32 ;;
    windows-x86) echo i686-w64-mingw32 ;;
    *) return 1 ;;
  esac
}

toolchain_of_triple() {
  case "$1" in
    x86_64-w64-mingw32) echo "$root/cmake/mingw-x64.cmake" ;;
    i686-w64-mingw32) echo "$root/cmake/mingw-x86.cmake" ;;
  esac
}

# --- the libraries -------------------------------------------------------------------------------
# library_<name> sets:
#   source_package   Debian's source package
#   version_package  the Linux build's package of the library: its source version is the one built

# zint: barcodes for the label renderer. Its own CMake configures it; only its static library is
# built (no PNG: the renderer writes the pictures; no Qt, no tests) and copied into the prefix by
# hand: zint's install step always installs the shared library and the command-line frontend, and
# writes its FindZint.cmake into CMake's own modules outside the prefix. Named libzint.a, so that
# find_library(NAMES zint) takes it; its zint.h declares plain externs unless ZINT_DLL is defined.
library_zint() {
  source_package=zint
  version_package=libzint-dev
}
# Its LICENSE says the library is BSD-licensed and on which conditions; the BSD text itself, with
# the copyright a binary must carry, heads the library's sources (zint.h's first comment).
licence_zint() {
  local source="$1" bsd
  bsd=$(awk 'NR > 2 && /^ \*\/$/ {exit} NR > 2 {print}' "$source/backend/zint.h")
  grep -q "Redistribution and use in source and binary forms" <<<"$bsd" || {
    echo "thirdparty.sh: no BSD licence at the head of zint.h" >&2
    return 1
  }
  cat "$source/LICENSE"
  printf '\n%s\n' "$bsd"
}
build_zint() {
  local source="$1" prefix="$2" triple="$3" build
  build="$thirdparty/build/$triple/zint"
  cmake_target "$source" "$build" "$triple" zint-static \
    -DZINT_STATIC=ON -DZINT_USE_PNG=OFF -DZINT_USE_QT=OFF -DZINT_TEST=OFF
  install -D -m 0644 "$build/backend/libzint-static.a" "$prefix/lib/libzint.a"
  install -D -m 0644 "$source/backend/zint.h" "$prefix/include/zint.h"
}

# SQLite: the labels' archive index and its full-text search. Debian's source package is SQLite's
# source tree, not the single-file amalgamation: its own configure and make (with tclsh, from
# scripts/install-deps.sh) generate sqlite3.c and sqlite3.h for the build machine, and that one
# file is then compiled with the cross compiler into a static libsqlite3.a, with FTS5 (the
# archive's search) and without loading extensions (no code from outside ever runs in it).
readonly sqlite3_options=(-DSQLITE_ENABLE_FTS5 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0
  -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED)
library_sqlite3() {
  source_package=sqlite3
  version_package=libsqlite3-dev
}
# Public domain: the blessing that heads every source file stands for a licence; shipped so the
# packages say where the library came from and on what terms.
licence_sqlite3() {
  local source="$1" blessing
  blessing=$(awk '/The author disclaims copyright/,/May you share freely/' "$source/src/main.c")
  grep -q "The author disclaims copyright" <<<"$blessing" || {
    echo "thirdparty.sh: no public-domain dedication at the head of SQLite's main.c" >&2
    return 1
  }
  printf 'SQLite %s, from Debian'"'"'s source package sqlite3\n\n' "$(cat "$source/VERSION")"
  sed 's/^\*\*//' <<<"$blessing"
}
build_sqlite3() {
  local source="$1" prefix="$2" triple="$3" build
  build="$thirdparty/build/$triple/sqlite3"
  rm -rf "$build"
  mkdir -p "$build"
  {
    (cd "$build" && "$source/configure" --disable-tcl --disable-readline >/dev/null &&
      make -j "$jobs" sqlite3.c) &&
      "$triple-gcc-posix" -O2 -c "${sqlite3_options[@]}" -I"$build" -o "$build/sqlite3.o" \
        "$build/sqlite3.c" &&
      "$triple-ar" rcs "$build/libsqlite3.a" "$build/sqlite3.o"
  } >"$build.log" 2>&1 || {
    cat "$build.log" >&2
    echo "thirdparty.sh: building SQLite for $triple failed" >&2
    return 1
  }
  install -D -m 0644 "$build/libsqlite3.a" "$prefix/lib/libsqlite3.a"
  install -D -m 0644 "$build/sqlite3.h" "$prefix/include/sqlite3.h"
}

# --- building ------------------------------------------------------------------------------------

# One TARGET of a CMake project built Release in BUILD with the preset's toolchain; its output
# goes to BUILD.log, shown when it fails.
cmake_target() {
  local source="$1" build="$2" triple="$3" target="$4"
  shift 4
  rm -rf "$build"
  mkdir -p "$build"
  {
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$(toolchain_of_triple "$triple")" "$@" &&
      cmake --build "$build" --target "$target" -j "$jobs"
  } >"$build.log" 2>&1 || {
    cat "$build.log" >&2
    echo "thirdparty.sh: building $target for $triple failed" >&2
    return 1
  }
}

# --- the sources ---------------------------------------------------------------------------------

# The private apt configuration: the machine's own sources, each as a deb-src entry.
apt_private() {
  apt-get -o Dir::Etc::sourcelist="$apt_dir/sources.list" \
    -o Dir::Etc::sourceparts="$apt_dir/sources.list.d" \
    -o Dir::State::lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
    -o APT::Sandbox::User=root "$@"
}

# One-line entries (sources.list, *.list): each "deb" line again as "deb-src".
derive_one_line_sources() {
  sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$@"
}

# deb822 entries (*.sources): each stanza whose Types include deb, with Types: deb-src; stanzas
# switched off (Enabled: no) are left out.
derive_deb822_sources() {
  awk '
    function flush() {
      if (stanza != "" && binary && enabled) printf "%s\n", stanza
      stanza = ""; binary = 0; enabled = 1
    }
    BEGIN { enabled = 1 }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    tolower($1) == "types:" {
      for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
      stanza = stanza "Types: deb-src\n"
      next
    }
    tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
    { stanza = stanza $0 "\n" }
    END { flush() }
  ' "$@"
}

write_private_apt_sources() {
  local lists=() parts=()
  rm -rf "$apt_dir/sources.list.d"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  shopt -s nullglob
  lists+=(/etc/apt/sources.list.d/*.list)
  parts=(/etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  : >"$apt_dir/sources.list"
  if ((${#lists[@]})); then
    derive_one_line_sources "${lists[@]}" >"$apt_dir/sources.list"
  fi
  if ((${#parts[@]})); then
    derive_deb822_sources "${parts[@]}" >"$apt_dir/sources.list.d/derived.sources"
  fi
  if [ ! -s "$apt_dir/sources.list" ] && [ ! -s "$apt_dir/sources.list.d/derived.sources" ]; then
    echo "thirdparty.sh: no apt source on this machine to derive a source entry from" >&2
    return 1
  fi
}

# Where the source of PACKAGE at VERSION is unpacked.
source_folder() {
  local package="$1" version="$2" upstream
  upstream=${version#*:}
  upstream=${upstream%-*}
  echo "$sources_dir/$package-$version/$package-$upstream"
}

# The source of PACKAGE at VERSION, fetched and unpacked once (the private lists updated before
# the first fetch of a run).
fetch_source() {
  local package="$1" version="$2" folder
  folder="$sources_dir/$package-$version"
  [ -f "$folder/.unpacked" ] && return 0
  if [ -z "$apt_ready" ]; then
    write_private_apt_sources
    apt_private update -q
    apt_ready=1
  fi
  rm -rf "$folder"
  mkdir -p "$folder"
  (cd "$folder" && apt_private source -q --only-source "$package=$version")
  [ -d "$(source_folder "$package" "$version")" ] || {
    echo "thirdparty.sh: apt-get source $package=$version left no $(source_folder "$package" "$version")" >&2
    return 1
  }
  touch "$folder/.unpacked"
}
apt_ready=""

# --- one library for one preset ------------------------------------------------------------------

build_library() {
  local name="$1" triple="$2" prefix version recipe stamp source
  "library_$name"
  prefix="$thirdparty/$triple"
  stamp="$prefix/share/kalvero-thirdparty/$name.version"
  version=$(dpkg-query -W -f='${source:Version}' "$version_package" 2>/dev/null) || {
    echo "thirdparty.sh: $version_package is not installed (bash scripts/install-deps.sh)" >&2
    return 1
  }
  recipe="$version $(sha256sum "$root/scripts/thirdparty.sh" | cut -d' ' -f1)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
    return 0
  fi
  echo "thirdparty.sh: $name $version for $triple, from Debian's source package $source_package"
  fetch_source "$source_package" "$version"
  source=$(source_folder "$source_package" "$version")
  rm -f "$stamp"
  "build_$name" "$source" "$prefix" "$triple"
  mkdir -p "$prefix/share/licenses/$name" "$(dirname "$stamp")"
  "licence_$name" "$source" >"$prefix/share/licenses/$name/LICENSE"
  echo "$recipe" >"$stamp"
}

(($#)) || { echo "usage: $0 PRESET... | --prefix PRESET  (windows-x64, windows-x86)" >&2; exit 2; }
# --prefix PRESET: where the libraries of PRESET are (for the packaging scripts), nothing built.
if [ "$1" = --prefix ]; then
  triple=$(triple_of_preset "${2:-}") || { echo "thirdparty.sh: '${2:-}' is not a Windows preset" >&2; exit 2; }
  echo "$thirdparty/$triple"
  exit 0
fi
for preset in "$@"; do
  triple=$(triple_of_preset "$preset") || {
    echo "thirdparty.sh: '$preset' is not a Windows preset (windows-x64, windows-x86)" >&2
    exit 2
  }
  for library in "${all_libraries[@]}"; do
    build_library "$library" "$triple"
  done
done
