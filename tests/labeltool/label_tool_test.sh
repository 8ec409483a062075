#!/usr/bin/env bash
# label_tool_test.sh TOOL [EMULATOR...] — runs the command-line tool as a script would, on label
# jobs written here: its exit codes, --help, the report of --texto (language, copies, texts and
# barcodes, accents of a Windows-1252 job in UTF-8), the PNG pictures it writes (one, or one per
# label), and the files it refuses. Under the Windows build EMULATOR is scripts/wine-exec.sh: the
# tool's output then goes to a file, so it is UTF-8 there too. Every name is relative, run from
# the work folder, so that the Windows tool reads the same names.
set -uo pipefail
tool=$(realpath "$1")
shift
emulator=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The exit codes of the tool's --help.
readonly kOk=0 kNotALabel=1 kUsage=2 kUnreadable=3 kProblems=4
readonly png_signature=89504e470d0a1a0a

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

status=0
run() {  # run ARG... — the tool's output in out.txt (stdout) and err.txt, its exit code in status
  "${emulator[@]}" "$tool" "$@" >out.txt 2>err.txt </dev/null
  status=$?
}
exits() { [ "$status" -eq "$1" ] || { echo "  exit code $status, expected $1"; cat out.txt err.txt; return 1; }; }
says() { grep -qF -- "$1" out.txt || { echo "  not in the output: $1"; cat out.txt; return 1; }; }
is_png() {  # is_png FILE WIDTH HEIGHT — the signature and the header's size
  [ -f "$1" ] || { echo "  no $1"; return 1; }
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "$png_signature" ] || return 1
  [ "$(od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')" = "$2 $3" ]
}

# A ZPL label 4 x 2 in (812 x 406 dots): a text, a Code 128 with its line, three copies; its
# "ã" in Windows-1252, as the Brazilian ERPs write a job that names no code page.
printf '^XA\r\n^PW812^LL406\r\n^FO50,40^A0N,40,40^FDPEDIDO 12345 Jo\xe3o^FS\r\n^FO50,120^BY2^BCN,80,Y,N,N^FD12345^FS\r\n^PQ3\r\n^XZ\r\n' >zpl.txt
# Two ZPL labels in one job.
printf '^XA^PW400^LL200^FO10,10^A0N,30,30^FDUM^FS^XZ\r\n^XA^PW400^LL200^FO10,10^A0N,30,30^FDDOIS^FS^XZ\r\n' >two.txt
# A PPLB label: size, a text in font 3, an EAN-13, two copies.
printf '\r\nN\r\nq812\r\nQ406,24\r\nA50,50,0,3,1,1,N,"PPLB 789"\r\nB50,120,0,E30,2,4,80,B,"789123456789"\r\nP2\r\n' >pplb.txt
# A PPLA label: a text in font 2, four copies.
printf '\002L\r\nD11\r\n121100000500050PPLA 456\r\nQ0004\r\nE\r\n' >ppla.txt
# Not a label: a note someone saved under the label's name.
printf 'Lembrete: ligar para o cliente\r\namanh\xc3\xa3\r\n' >nota.txt
# An EAN-13 whose data its symbology refuses: drawn, with a problem.
printf '^XA^PW400^LL300^FO20,20^BEN,80,Y,N^FDABCDEF^FS^XZ\r\n' >bad.txt

echo "== help and usage"
run --help
check "--help exits 0" exits $kOk
check "--help shows the usage" says "Uso: kalveroVerEtiqueta ARQUIVO [-o IMAGEM.png] [--texto]"
check "--help lists the exit codes" says "  4  desenhada, mas com problemas"
run
check "no file is a usage error" exits $kUsage
run zpl.txt --sem-opcao
check "an unknown option is a usage error" exits $kUsage
run zpl.txt two.txt
check "two files are a usage error" exits $kUsage
run zpl.txt -o
check "-o without a name is a usage error" exits $kUsage

echo "== files it cannot read"
run nada.txt
check "a missing file exits 3" exits $kUnreadable
mkdir pasta
run pasta
check "a folder exits 3" exits $kUnreadable
if ((${#emulator[@]} == 0)); then
  ln -s zpl.txt link.txt
  run link.txt
  check "a symbolic link is not followed: exits 3" exits $kUnreadable
fi

echo "== the report"
run zpl.txt --texto
check "a ZPL label exits 0" exits $kOk
check "its language" says "Linguagem: ZPL"
check "its size in mm and dots" says "101,6 x 50,8 mm (812 x 406 pontos, tamanho do trabalho)"
check "its copies" says "Cópias: 3"
check "its text, the accent decoded from Windows-1252" says 'texto: "PEDIDO 12345 João"'
check "its barcode, symbology and data" grep -qE 'código Code 128( [ABC])?: "12345"' out.txt
check "--texto writes no picture" test ! -e zpl.png
run pplb.txt --texto
check "a PPLB label exits 0" exits $kOk
check "PPLB: its language" says "Linguagem: PPLB"
check "PPLB: its copies" says "Cópias: 2"
check "PPLB: its text" says 'texto: "PPLB 789"'
check "PPLB: its EAN-13" grep -qE 'código EAN-?13: "789123456789' out.txt
run ppla.txt --texto
check "a PPLA label exits 0" exits $kOk
check "PPLA: its language" says "Linguagem: PPLA"
check "PPLA: its copies" says "Cópias: 4"
check "PPLA: its text" says 'texto: "PPLA 456"'
run nota.txt
check "a file in no label language exits 1" exits $kNotALabel
check "and says so" says "nenhuma linguagem de etiqueta"
check "and shows its start" says "Lembrete: ligar para o cliente"
check "and writes no picture" test ! -e nota.png
run bad.txt --texto
check "a barcode its symbology refuses exits 4" exits $kProblems
check "and is named among the problems" grep -qx "Problemas:" out.txt

echo "== the pictures"
run zpl.txt
check "without -o the picture is the job's name with .png" is_png zpl.png 812 406
check "and the report names it" says "Imagem: zpl.png"
mkdir saida
run zpl.txt -o saida/etiqueta.png
check "-o names the picture" is_png saida/etiqueta.png 812 406
run two.txt -o duas.png
check "two labels: exits 0" exits $kOk
check "two labels: the first picture" is_png duas-1.png 400 200
check "two labels: the second picture" is_png duas-2.png 400 200
check "two labels: no unnumbered picture" test ! -e duas.png

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
