#!/usr/bin/env python3
"""Checks the output of `quibo --export` against the database it was made from.

    export_check.py DATABASE CSV-OUTPUT JSON-OUTPUT

Decodes the 43-byte records of DATABASE on its own (struct, Python's cp437
codec) and compares every record and field with the CSV output (read with the
csv module) and the JSON output (read with the json module). Prints
"checked N records" and exits 0 when both agree with the database; otherwise
names the differences on standard error and exits 1.

Python's cp437 codec gives bytes 00h-1Fh and 7Fh as control characters, not as
the PC's glyphs the export writes, so a database holding such a byte in a text
is refused here: those records are checked by the unit tests.
"""
import csv
import io
import json
import struct
import sys

RECORD = struct.Struct("<B12sHB10sB6sB8sB")
FIELDS = ["name", "count", "last_date", "last_time", "file_date", "mark"]


class CheckError(Exception):
    pass


def text(length, raw):
    """A length-prefixed text: a length beyond the field is the field's size."""
    data = raw[: min(length, len(raw))]
    if any(b < 0x20 or b == 0x7F for b in data):
        raise CheckError("control byte in %r: not comparable with the cp437 codec" % data)
    return data.decode("cp437")


def records_of(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % RECORD.size != 0:
        raise CheckError("%s: %d bytes is no whole number of records" % (path, len(data)))
    records = []
    for offset in range(0, len(data), RECORD.size):
        (name_len, name, count, date_len, date, time_len, time, disk_len, disk,
         mark) = RECORD.unpack_from(data, offset)
        records.append({
            "name": text(name_len, name),
            "count": count,
            "last_date": text(date_len, date),
            "last_time": text(time_len, time),
            "file_date": text(disk_len, disk),
            "mark": "" if mark == 0 else text(1, bytes([mark])),
        })
    return records


def compare(what, expected, got, problems):
    if len(expected) != len(got):
        problems.append("%s: %d records, the database has %d" % (what, len(got), len(expected)))
    for number, (want, have) in enumerate(zip(expected, got)):
        for field in FIELDS:
            if want[field] != have.get(field):
                problems.append("%s record %d %s: %r, the database has %r"
                                % (what, number, field, have.get(field), want[field]))


def csv_rows(path, problems):
    with open(path, "rb") as f:
        data = f.read()
    if not data.endswith(b"\r\n"):
        problems.append("csv: the last line does not end in CR LF")
    if data.count(b"\n") != data.count(b"\r\n"):
        problems.append("csv: a line ends without CR LF")
    try:
        rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), strict=True))
    except (UnicodeDecodeError, csv.Error) as error:
        problems.append("csv: not readable: %s" % error)
        return []
    if not rows or rows[0] != FIELDS:
        problems.append("csv: header %r" % (rows[0] if rows else None))
        return []
    got = []
    for row in rows[1:]:
        if len(row) != len(FIELDS):
            problems.append("csv: a row of %d fields: %r" % (len(row), row))
            continue
        record = dict(zip(FIELDS, row))
        record["count"] = int(record["count"]) if record["count"].isdigit() else record["count"]
        got.append(record)
    return got


def json_rows(path, problems):
    with open(path, "rb") as f:
        data = f.read()
    try:
        array = json.loads(data.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        problems.append("json: not readable: %s" % error)
        return []
    if not isinstance(array, list):
        problems.append("json: not an array")
        return []
    for number, item in enumerate(array):
        if not isinstance(item, dict) or list(item.keys()) != FIELDS:
            problems.append("json record %d: keys %r" % (number, list(item)))
        elif type(item["count"]) is not int:
            problems.append("json record %d: count %r is not a number" % (number, item["count"]))
    return [item if isinstance(item, dict) else {} for item in array]


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    database, csv_path, json_path = argv[1:]
    try:
        expected = records_of(database)
    except CheckError as error:
        print(error, file=sys.stderr)
        return 1
    problems = []
    compare("csv", expected, csv_rows(csv_path, problems), problems)
    compare("json", expected, json_rows(json_path, problems), problems)
    if problems:
        for problem in problems[:20]:
            print(problem, file=sys.stderr)
        return 1
    print("checked %d records" % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
