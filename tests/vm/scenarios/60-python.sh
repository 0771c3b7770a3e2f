# The Python module identifies the tracker through both drivers and reads samples.
. "$RIG_DIR/lib.sh"
for p in $ports; do
  PYTHONPATH=$RIG_BUILD/python python3 - "$p" <<'PY' || fail "python on $p"
import sys
import vexlink
with vexlink.Tracker(sys.argv[1]) as t:
    print("version", t.version)
    assert t.version == "1.02"
    samples = [t.read() for _ in range(5)]
    assert sum(s.verdict == "good" for s in samples) >= 4
    print("samples", samples)
PY
  echo "ok: python on $p"
done
