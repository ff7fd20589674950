"""What a turtle-module program gets for the module's TK (its window
toolkit): the field has no windows of a program's own, so every window and
widget it makes does nothing, said once, and the program goes on; its
turtles draw on the field. mainloop() runs the field's main loop."""

from . import notices


class _Widget:
    """A window, a canvas or any other widget: every call does nothing."""

    def __init__(self, *args, **kwargs):
        notices.once("tk", "TK: a program's own windows and canvases cannot be on the shared "
                           "field; they do nothing, and its turtles draw on the field")

    def __getattr__(self, name):
        return lambda *args, **kwargs: None


class _Toolkit:
    def __init__(self, main_loop):
        self._main_loop = main_loop

    def mainloop(self, *args):
        self._main_loop()

    def __getattr__(self, name):
        if name.isupper():   # constants such as TK.END
            return name.lower()
        return _Widget


def toolkit(main_loop):
    """The stand-in, whose mainloop() calls main_loop."""
    return _Toolkit(main_loop)
