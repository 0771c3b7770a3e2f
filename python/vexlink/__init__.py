# The package vexlink: the names of the extension vexlink._vexlink, under the package's name.
from . import _vexlink
from ._vexlink import *  # noqa: F401,F403
from ._vexlink import __version__  # noqa: F401

__doc__ = _vexlink.__doc__

# The error classes are made inside the extension under its own name; like the classes and
# functions the extension defines, they are vexlink's in tracebacks, reprs and pickles.
for _value in list(vars(_vexlink).values()):
    if getattr(_value, "__module__", None) == _vexlink.__name__:
        _value.__module__ = __name__
del _value
