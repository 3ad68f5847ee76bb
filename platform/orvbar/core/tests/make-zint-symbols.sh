#!/usr/bin/env bash
# Writes ZintSymbols.inc: the module rows of the symbols the tests and the
# benchmark paste on their pages, as zint (Debian's zint package) draws them,
# so that the pages come from an encoder that shares nothing with the decoder.
# Each row: symbology, the text a reader must give (check characters computed
# by hand where zint adds them), zint's modules (1 = bar, one character each).
# Run it again after changing the list; the output is committed.
set -euo pipefail
cd "$(dirname "$0")"
out=ZintSymbols.inc
# zint barcode number (and options), our symbology, data given to zint, text expected.
symbols=(
  "20|Code128|ORV-4711|ORV-4711"
  "20|Code128|PLT470 Scan|PLT470 Scan"
  "20|Code128|12345678|12345678"
  "20|Code128|Order 2024/07-A|Order 2024/07-A"
  "8|Code39|ABC-12|ABC-12"
  "8|Code39|PLT470|PLT470"
  "8|Code39|SCAN 2024|SCAN 2024"
  "3|Interleaved25|123456|123456"
  "3|Interleaved25|00470815|00470815"
  "3|Interleaved25|9876543210|9876543210"
  "14|Ean13|4006381333931|4006381333931"
  "14|Ean13|9780201379624|9780201379624"
  "14|Ean13|5901234123457|5901234123457"
  "35|UpcA|036000291452|036000291452"
  "35|UpcA|012345678905|012345678905"
  "14|Ean8|96385074|96385074"
  "14|Ean8|55123457|55123457"
  "8 --vers=1|Code39|PLT470|PLT4700"
  "9|Code39|Orv-1|O+R+V-1"
  "3|Interleaved25|12345670|12345670"
)
{
  echo "// Made by make-zint-symbols.sh from zint $(zint --version 2>/dev/null | head -1 | tr -dc '0-9.'); do not edit."
  for row in "${symbols[@]}"; do
    IFS='|' read -r number symbology data text <<<"$row"
    hex=$(zint --dump --barcode=$number --data="$data" | tr -d ' \n')
    bits=$(python3 -c "import sys; h=sys.argv[1]; print(''.join(format(int(c,16),'04b') for c in h).rstrip('0'))" "$hex")
    echo "{ZintSymbology::$symbology, \"$text\", \"$bits\"},"
  done
} >"$out"
echo "wrote $out"
