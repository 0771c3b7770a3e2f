# The long soak through the kernel's drivers (scripts/soak-vm.sh): soak.py streams, unplugs,
# injects the simulator's line faults and checks; its summary ends this scenario's output.
. "$RIG_DIR/lib.sh"
python3 "$RIG_DIR/soak/soak.py"
