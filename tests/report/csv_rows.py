# Reads CSV from standard input with Python's csv module in strict mode and
# writes its rows as JSON: an array of rows, each an array of fields, each
# field as the hex of its bytes (the bytes pass through Latin-1 unchanged).
# A CSV the module refuses ends with status 1 and the reason.
import csv
import io
import json
import sys

data = sys.stdin.buffer.read().decode("latin-1")
try:
    rows = list(csv.reader(io.StringIO(data, newline=""), strict=True))
except csv.Error as e:
    print(e, file=sys.stderr)
    sys.exit(1)
json.dump([[field.encode("latin-1").hex() for field in row] for row in rows], sys.stdout)
