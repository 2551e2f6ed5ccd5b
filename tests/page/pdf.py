"""Reading back a printed PDF."""
import re
import zlib

PDF_OBJECT = re.compile(rb"\d+\s+\d+\s+obj\b(.*?)\bendobj", re.S)
PDF_STREAM = re.compile(rb"\bstream\r?\n")
PDF_PAGE = re.compile(rb"/Type\s*/Page(?![\w#])")  # not /Pages, the tree that holds them


def pdf_pages(pdf):
    """How many pages a PDF has: its page objects, written out, or in the compressed
    object streams Firefox writes them into."""
    count = 0
    for body in PDF_OBJECT.findall(pdf):
        stream = PDF_STREAM.search(body)
        head = body[:stream.start()] if stream else body
        count += len(PDF_PAGE.findall(head))
        if stream and re.search(rb"/Type\s*/ObjStm\b", head):
            count += len(PDF_PAGE.findall(zlib.decompressobj().decompress(body[stream.end():])))
    if not count:
        raise AssertionError(f"no page found in a PDF of {len(pdf)} bytes")
    return count
