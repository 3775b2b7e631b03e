#!/usr/bin/env python3
"""A save syncs the new file to the disk before it checks the old one for another program's change,
so that only the rename is left after the check. Traced from outside with strace, on the saves of
TestTrackedFile, which replace lv_1.txt several times: after the last write of each, a sync comes
before the check looks at the file again."""
import os
import re
import subprocess
import sys
import tempfile

test_program = sys.argv[1]
# The leak checker cannot work in a traced process; the sanitizer build checks leaks in the test's
# own run.
env = dict(os.environ)
env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
with tempfile.NamedTemporaryFile("r", suffix=".strace") as log:
    subprocess.run(["strace", "-f", "-qq", "-o", log.name, "-e",
                    "trace=write,fsync,fdatasync,newfstatat,statx,stat,rename,renameat,renameat2",
                    test_program, "saveRefusesAChangeItHasNotSeen"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    calls = [line.split(None, 1)[1] for line in log.read().splitlines() if " " in line]

target = re.compile(r'"[^"]*/lv_1\.txt"')
renames = [i for i, call in enumerate(calls) if call.startswith("rename") and re.search(r', "[^"]*/lv_1\.txt"\)', call)]
if not renames:
    sys.exit("no save of lv_1.txt was traced")
for rename in renames:
    last_write = max(i for i in range(rename) if calls[i].startswith("write("))
    check = next(i for i in range(last_write, rename) if target.search(calls[i]) and "stat" in calls[i].split("(")[0])
    synced = any(calls[i].startswith(("fsync(", "fdatasync(")) for i in range(last_write, check))
    if not synced:
        sys.exit("a save checked the file before its new content was on the disk:\n" +
                 "\n".join(calls[last_write:rename + 1]))
print(f"ok: {len(renames)} saves synced before their check")
