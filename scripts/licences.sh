# Sourced by the Windows packaging scripts: the licences every Windows package carries beside the
# label tool, under their names in the package. The fonts are the ones the renderer embeds
# (Debian's fonts-dejavu-core; fonts-dejavu-extra carries the same file); zint's licence comes
# from the source package scripts/thirdparty.sh built the library from. SQLite (the program's
# archive of labels) is in the public domain; its dedication is shipped all the same, so the
# package says what it carries and on what terms, from the same source package's build.
readonly fonts_licence_file=/usr/share/doc/fonts-dejavu-core/copyright
readonly fonts_licence_name=LICENCA-DejaVu.txt
readonly zint_licence_name=LICENCA-zint.txt
readonly sqlite_licence_name=LICENCA-SQLite.txt

# thirdparty_licence_file LIBRARY x64|x86: the licence scripts/thirdparty.sh installed with it.
thirdparty_licence_file() {
  local prefix
  prefix=$(bash "$(dirname "${BASH_SOURCE[0]}")/thirdparty.sh" --prefix "windows-$2") || return 1
  echo "$prefix/share/licenses/$1/LICENSE"
}
zint_licence_file() { thirdparty_licence_file zint "$1"; }
sqlite_licence_file() { thirdparty_licence_file sqlite3 "$1"; }
