#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<target>/) from the
example jobs and ledgers. Run from anywhere; the output is kept in the
repository, so the test command does not need Python."""
import base64
import hashlib
import json
import os
import re
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
JOBS = os.path.join(ROOT, "examples", "jobs")
LEDGERS = os.path.join(ROOT, "examples", "ledgers")


def books():
    return sorted(f[:-5] for f in os.listdir(JOBS) if f.endswith(".json"))


def ledger_bytes(book, kind="small"):
    path = os.path.join(LEDGERS, "%s-%s.txt" % (book, kind))
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def period_of(ledger):
    first = ledger.split(b"|", 1)[0] if ledger else b""
    return first.decode() if re.fullmatch(rb"[0-9]{8}", first) else "20240100"


def job_json(book, path="/ledgers/LE2010006660320240100080100001111.txt", periodo=None):
    with open(os.path.join(JOBS, book + ".json"), encoding="utf-8") as f:
        text = f.read()
    ledger = ledger_bytes(book)
    periodo = periodo or period_of(ledger)
    text = text.replace("${PATH}", path).replace("${RUC}", "20100066603")
    text = text.replace("${PERIODO}", periodo).replace("${OUT}", "/out")
    return json.loads(text)


def compact(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


class Corpus:
    def __init__(self, name):
        self.dir = os.path.join(HERE, "corpus", name)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)

    def add(self, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        name = hashlib.sha1(data).hexdigest()
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)


def registry_names():
    with open(os.path.join(ROOT, "rules", "registry.cpp"), encoding="utf-8") as f:
        text = f.read()
    field = re.findall(r'\{"(fc\w+)", fc\w+\}', text)
    book = re.findall(r'\{"(f\d{6})", f\d{6}\}', text)
    return book, field


def main():
    all_books = books()

    # fuzz_dispatch: whole requests.
    c = Corpus("fuzz_dispatch")
    for r in ["110|#CQ#", "110", "170|#CQ#", "180|/x/a.txt|#CQ#", "180|#CQ#", "140|1|#CQ#", "150|1|#CQ#",
              "120|1|#CQ#", "160|1|#CQ#", "140| 1|#CQ#", "130|#CQ#", "130||#CQ#", "130|bm90IGpzb24=|#CQ#",
              "999|x|#CQ#", "|||", "  ", "11", "110#CQ#", "140\xff\xfe|1|#CQ#"]:
        c.add(r)
    for book in ["080100", "140100", "050100", "030100", "010100"]:
        job = job_json(book)
        c.add(b"130|" + base64.b64encode(compact(job)) + b"|#CQ#")
    small = {"codigo": "050100", "periodo": "20240100", "path": "/l.txt", "ncolumnas": 1,
             "columnas": [{"longitud": "&4"}]}
    c.add(b"130|" + base64.b64encode(compact(small)) + b"|#CQ#")

    # fuzz_prepare: first byte even = JSON, odd = the Base64 text.
    c = Corpus("fuzz_prepare")
    for book in all_books:
        job = job_json(book)
        c.add(b"\x00" + compact(job))
    for book in ["080100", "140100"]:
        job = job_json(book)
        job["generateDetail"] = 1
        c.add(b"\x01" + base64.b64encode(compact(job)))
    c.add(b"\x00" + compact(small))
    c.add(b"\x01not base64 at all")
    c.add(b"\x00[1,2,3]")

    # fuzz_lengthrules: "longitud\npatron\nvalue".
    c = Corpus("fuzz_lengthrules")
    seen = set()
    for book in all_books:
        columns = job_json(book)["columnas"]
        ledger = ledger_bytes(book) or b""
        first = ledger.decode("utf-8", "replace").split("\n", 1)[0].split("|")
        for i, column in enumerate(columns):
            value = first[i].strip() if i < len(first) else ""
            key = (column.get("longitud", ""), column.get("patron", ""), value)
            if key in seen:
                continue
            seen.add(key)
            c.add("%s\n%s\n%s" % key)
    for extra in ["0\n\n", "00\n\n", "5-5\n\nabcde", "3-9\n\nabc", "&12.2\n-?[0-9]+\\.[0-9]{2}\n-123.45",
                  "&12.&2\n\n123", "12.&2\n\n123456789012", "&O2\n\nx", " 11 \n[A-Z]{11}\nABCDEFGHIJK",
                  "&200\n[^\\x007C\\x002F\\x005C]*\nabc/def", "2147483648\n\nx", "1-2147483647\n\nx"]:
        c.add(extra)

    # fuzz_ledger: first byte chooses the job of the harness (in its order).
    c = Corpus("fuzz_ledger")
    order = ["080100", "140100", "080200", "050100", "030100", "130100"]
    for index, book in enumerate(order):
        for kind in ["small", "faulty"]:
            ledger = ledger_bytes(book, kind)
            if ledger:
                c.add(bytes([index]) + ledger)
    every = bytes([len(order)])
    c.add(every + b"1|01|A|10.00|01/01/2024|x|y|\n2|02|B|-5.00|31/01/2024|\n4|09|Z|1.5|32/01/2024|\n"
                  b"5|01|-|20.00||a/b|\n5|01|-|20.00|\n")
    c.add(bytes([0]) + b"a|b\r\rc|\r\n\x00\xff\xfe|\n")

    # fuzz_rules: first byte chooses the function (registry order: books, then fields).
    c = Corpus("fuzz_rules")
    book_names, field_names = registry_names()
    for index, name in enumerate(book_names):
        ledger = ledger_bytes(name[1:]) or b""
        periodo = period_of(ledger).encode()
        for line in ledger.split(b"\n")[:6]:
            if line.strip():
                c.add(bytes([index]) + periodo + b"\n" + line)
    for index, name in enumerate(field_names):
        values = {"fcFecha": "01/02/2024|31/02/2024|", "fcIniciaAMC": "M1|A2|C3|X4",
                  "fcPositivo": "10.00|-1|0", "fcNegativo": "-10.00|1", "fcSoloPositivo": "1|-1|0.00",
                  "fcIndicador": "0|1|9", "fcIndicadorVenta": "1|2|x", "fcIndicadorCompra": "1|2|x"}
        c.add(bytes([len(book_names) + index]) + b"20240100\n" + values.get(name, "x|y").encode())


if __name__ == "__main__":
    main()
