"""A TestCase whose assertEqual says at once where two long values first differ.

unittest's own message for two unequal lists, texts or dicts is a diff of their printed
forms, which for a few thousand lines can run for many minutes before it says anything.
Here a list (or tuple) is compared item by item and a text line by line, and a failure
names the first item or line that differs, with both counts; a dict is compared key by
key, each value in the same way. All of it takes time in proportion to the values."""
import unittest


def first_difference(shown, expected, what="line"):
    """Where two sequences first differ, with both lengths; None when they are equal."""
    if shown == expected:
        return None
    i = next((i for i, (a, b) in enumerate(zip(shown, expected)) if a != b), min(len(shown), len(expected)))

    def at(items):
        return repr(items[i]) if i < len(items) else "nothing: it ends before"

    return (f"{what} {i + 1} is the first that differs, of {len(shown)} shown and {len(expected)} expected\n"
            f"  shown:    {at(shown)}\n  expected: {at(expected)}")


class TestCase(unittest.TestCase):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.addTypeEqualityFunc(list, self.assert_items_equal)
        self.addTypeEqualityFunc(tuple, self.assert_items_equal)
        self.addTypeEqualityFunc(str, self.assert_text_equal)
        self.addTypeEqualityFunc(dict, self.assert_keys_equal)

    def assert_items_equal(self, shown, expected, msg=None):
        difference = first_difference(shown, expected, "item")
        if difference:
            raise self.failureException(self._formatMessage(msg, difference))

    def assert_text_equal(self, shown, expected, msg=None):
        if shown == expected:
            return
        if "\n" not in shown + expected:
            raise self.failureException(self._formatMessage(msg, f"{shown!r} != {expected!r}"))
        difference = first_difference(shown.splitlines(keepends=True), expected.splitlines(keepends=True))
        raise self.failureException(self._formatMessage(msg, difference))

    def assert_keys_equal(self, shown, expected, msg=None):
        if shown == expected:
            return
        if shown.keys() != expected.keys():
            difference = f"keys {sorted(map(str, shown))} shown, {sorted(map(str, expected))} expected"
            raise self.failureException(self._formatMessage(msg, difference))
        for key in shown:
            self.assertEqual(shown[key], expected[key], f"{msg or ''}[{key!r}]")
