#!/usr/bin/env bash
# wine-language.sh — Wine in Brazilian Portuguese, as the operators' Windows is: its own boxes
# ("Sim"/"Não"), the folder browser ("Procurar pasta") and the regional settings (dates, the
# decimal comma) of a Brazilian Windows. Wine takes its language from the locale variables of the
# process that starts a program (LANGUAGE, which would override them, is dropped);
# scripts/install-deps.sh makes the locale itself, so the system's own libraries find it too.
#
#   source scripts/wine-language.sh        the variables, for the Wine programs this shell starts
#   bash scripts/wine-language.sh CMD...   CMD run with them (CTest runs a test through it)
kalvero_wine_locale=pt_BR.UTF-8
# A shell on a system without the locale complains once it is set: Wine speaks Portuguese from the
# variables all the same.
{ export LC_ALL=$kalvero_wine_locale LANG=$kalvero_wine_locale; } 2>/dev/null
unset LANGUAGE
if [ "${BASH_SOURCE[0]}" = "$0" ] && (($#)); then
  exec "$@"
fi
