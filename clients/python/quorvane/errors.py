"""The two errors a Quorvane program meets: a command the field refused, and
a connection that has ended."""


class QuorvaneError(Exception):
    """Base of the errors of this library."""


class Refused(QuorvaneError):
    """The server answered ERR. `reason` says why, in one word:
    turtle, drone, obstacle, wall (what blocked a move), battle_mode (not
    allowed in battle mode), no_score (battle mode needs a score of 1 or more),
    dead, bank_empty, no_coins, drone_limit, field_full, name_taken (another
    turtle has the name, on a field with unique names), or refused (none of
    these could be told)."""

    def __init__(self, command, reason, explanation):
        super().__init__(f"{command} refused: {explanation}")
        self.command = command
        self.reason = reason


class Disconnected(QuorvaneError, ConnectionError):
    """The connection has ended. `reason` is died (the turtle was killed in
    battle), ended (the operator removed the turtle or stopped Quorvane),
    rejected (the server closed a new connection at once), class_code (the
    field wants a class code, and it was wrong or missing) or unreachable.
    For rejected, `cause` says why as far as the client can tell: private
    (the field takes clients from its own computer only), field_full (30
    turtles on it), clients_full (as many clients as it takes), wrong_port
    (the port answers HTTP); the message says what to do."""

    def __init__(self, reason, message, cause=None):
        super().__init__(message)
        self.reason = reason
        self.cause = cause
