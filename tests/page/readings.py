"""Times as the page writes them for a reader, and the words and figures of its texts."""
import calendar
import collections
import re

# A time as the page writes it for a reader, in each language: a date with its weekday,
# and the time of day, read from a clock face the module wrote.
READING = {
    "ja": re.compile(r"(\d{4})年(\d{1,2})月(\d{1,2})日\((.)\) (\d{1,2}):(\d\d):(\d\d)"),
    "en": re.compile(r"([A-Z][a-z]{2}), ([A-Z][a-z]{2}) (\d{1,2}), (\d{4}) (\d\d):(\d\d):(\d\d)"),
}
WEEKDAYS = {"ja": "月火水木金土日", "en": ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]}
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def readings(text, lang):
    """The times a text holds as the page writes them, each as the clock face it shows
    (YYYY-MM-DDTHH:MM:SS), in order; a weekday that is not its date's fails."""
    faces = []
    for match in READING[lang].finditer(text):
        if lang == "ja":
            year, month, day, weekday, hour, minute, second = match.groups()
        else:
            weekday, month, day, year, hour, minute, second = match.groups()
            month = MONTHS.index(month) + 1
        face = f"{int(year):04}-{int(month):02}-{int(day):02}T{int(hour):02}:{minute}:{second}"
        real = WEEKDAYS[lang][calendar.weekday(int(year), int(month), int(day))]
        if weekday != real:
            raise AssertionError(f"{match.group(0)!r} gives the weekday {weekday}, not {real}")
        faces.append(face)
    return faces


def latin_words(text):
    """Words of three Latin letters or more, but for UTC and hex numbers."""
    return [w for w in re.findall(r"[A-Za-z]{3,}", re.sub(r"0x[0-9A-Fa-f]+", "", text)) if w != "UTC"]


def missing_figures(report, expected):
    """The figures of the expected odds report that the one shown lacks, whatever its
    language: a Japanese report holds each of the tool's, if not in the same order."""
    figures = re.compile(r"[-+]?\d+(?:[.,/^]\d+)*")
    return sorted((collections.Counter(figures.findall(expected)) - collections.Counter(figures.findall(report)))
                  .elements())
