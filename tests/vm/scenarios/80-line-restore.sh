# Closing puts back the line settings the port had; the library's runs leave no trace on them.
. "$RIG_DIR/lib.sh"
for p in $ports; do
  stty -F "$p" 4800 cs7 parenb cstopb -icanon echo || fail "stty on $p"
  before=$(stty -F "$p" -g)
  $vexlink version --port "$p" >/dev/null || fail "version on $p"
  $vexlink read --port "$p" --speed 19200 --count 2 >/dev/null 2>&1 || fail "read on $p"
  after=$(stty -F "$p" -g)
  [ "$before" = "$after" ] || fail "line settings of $p changed: $before -> $after"
  echo "ok: line settings of $p put back"
  stty -F "$p" sane 9600 raw -echo
done
