# Sourced by the Windows packaging scripts: the licences every Windows package carries beside the
# label tool, under their names in the package. The fonts are the ones the renderer embeds
# (Debian's fonts-dejavu-core; fonts-dejavu-extra carries the same file); zint's licence comes
# from the source package scripts/thirdparty.sh built the library from.
readonly fonts_licence_file=/usr/share/doc/fonts-dejavu-core/copyright
readonly fonts_licence_name=LICENCA-DejaVu.txt
readonly zint_licence_name=LICENCA-zint.txt

# zint_licence_file x64|x86
zint_licence_file() {
  local prefix
  prefix=$(bash "$(dirname "${BASH_SOURCE[0]}")/thirdparty.sh" --prefix "windows-$1") || return 1
  echo "$prefix/share/licenses/zint/LICENSE"
}
