# Gyrodesk (offscreen) finds the tracker on the COM name that detect --all --save gave the
# adapter (40-ports), the other COM names left empty: the tracker is asked for its version.
. "$RIG_DIR/lib.sh"
conf=$XDG_CONFIG_HOME/vexlink/ports.conf
[ -r "$conf" ] || $vexlink detect --all --save >/dev/null 2>&1
com=$(grep -o '^COM[1-4]' "$conf" | head -1)
[ -n "$com" ] || fail "no COM name saved"
n=${com#COM}
for i in 1 2 3 4; do [ $i = $n ] || export VEXLINK_COM$i=; done
log=$RIG_RUN/usb.log
before=$(grep -c ' 0x56 ' "$log")
timeout -s TERM 10 "$RIG_BUILD/gyrodesk/app/gyrodesk" >/tmp/gyrodesk.out 2>&1
cat /tmp/gyrodesk.out
after=$(grep -c ' 0x56 ' "$log")
[ "$after" -gt "$before" ] || fail "Gyrodesk did not reach the tracker on $com"
echo "ok: Gyrodesk found the tracker on $com ($(grep "^$com" "$conf"))"
