# Identification, the version and samples in every mode, through both drivers.
. "$RIG_DIR/lib.sh"
for p in $ports; do
  check "version on $p" sh -c "$vexlink version --port $p | grep -qx 1.02"
  for mode in "" "--ascii" "--checksum" "--continuous" "--continuous --checksum" "--continuous --ascii"; do
    out=$($vexlink read --port "$p" $mode --count 5 2>&1)
    good=$(echo "$out" | grep -c ',good$')
    [ "$good" -ge 4 ] || { echo "$out"; fail "read $mode on $p: $good good samples of 5"; }
    echo "ok: read $mode on $p: $good good"
  done
done
