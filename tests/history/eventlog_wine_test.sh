#!/usr/bin/env bash
# eventlog_wine_test.sh WINE-EXEC TEST-PROGRAM
#
# What the Application event log received, read where Wine keeps its event log: Wine's
# ReportEventW takes every entry and writes it to its debugging channel "eventlog" (its
# ReadEventLogW is a stub that finds nothing), the type and the event's number in the call's line,
# each insertion string on the channel of the entry's type: err for an error, warn for a warning,
# trace for information. The test program writes one entry of each level
# (EventLogTest.EachLevelIsWrittenWithItsTypeAndFields); this reads them back from that channel.
set -euo pipefail
(($# == 2)) || { echo "usage: $0 WINE-EXEC TEST-PROGRAM" >&2; exit 2; }
readonly wine_exec=$1 program=$2

output=$(WINEDEBUG=fixme+advapi,err+eventlog,warn+eventlog,trace+eventlog bash "$wine_exec" \
  "$program" --gtest_brief=1 --gtest_filter=EventLogTest.EachLevelIsWrittenWithItsTypeAndFields 2>&1) || {
  printf '%s\n' "$output"
  echo "FAIL: the test program failed" >&2
  exit 1
}
# The calls and their strings, without the thread's number and the arguments that are addresses:
# the type, the category, the event's number and the count of strings.
received=$(printf '%s\n' "$output" | sed -n \
  -e 's/^[0-9a-f]*:fixme:advapi:ReportEventW ([0-9A-F]*,\(0x[0-9a-f]*\),\(0x[0-9a-f]*\),\(0x[0-9a-f]*\),[0-9A-F]*,\(0x[0-9a-f]*\),.*/ReportEventW type \1 category \2 event \3 strings \4/p' \
  -e 's/^[0-9a-f]*:\(err\|warn\|trace\):eventlog:ReportEventW \(.*\)/\1 \2/p')
expected=$(cat <<'END'
ReportEventW type 0x0001 category 0x0000 event 0x00000001 strings 0x0004
err L"a impressora n\00e3o respondeu"
err L"erro"
err L"LPT1:"
err L"1234"
ReportEventW type 0x0002 category 0x0000 event 0x00000003 strings 0x0004
warn L"a pasta monitorada n\00e3o existe: C:\\Etiquetas\\"
warn L"problema"
warn L""
warn L"-"
ReportEventW type 0x0004 category 0x0000 event 0x00000004 strings 0x0004
trace L"a pasta monitorada n\00e3o existe: C:\\Etiquetas\\"
trace L"resolvido"
trace L""
trace L"-"
END
)
if [ "$received" != "$expected" ]; then
  printf '%s\n' "$output"
  echo "FAIL: Wine's event log received something else:" >&2
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$received") >&2 || true
  exit 1
fi
echo "PASS: three entries, each with its type, number and four strings"
