"""The times and zones that several test files use."""

WHOLE_CLOCK = ("1970-01-01T00:00:00Z", "2106-02-07T06:28:15Z")
DAY = ("2001-09-09T00:00:00Z", "2001-09-10T00:00:00Z")
DEMO_TIME = "2001-09-09T10:46:40+09:00"
HOME_ZONE = "Asia/Tokyo"       # the player's own; where no test needs another
SHARED_ZONE = "Europe/Berlin"  # the refusals, the search, and the clocks' changes
