"""A battle bot for the lockstep tests: every choice it makes comes from its
replies (the radar's noisy bearings, refusals, coins within reach), and it
asks for what draws from the field's random generator (a robot, thrown coins,
radar looks). It runs until its turtle ends."""
import quorvane


def attempt(action, *args):
    """Whether the field did it."""
    try:
        action(*args)
        return True
    except quorvane.Refused:
        return False


def main():
    t = quorvane.Turtle(home=False)
    attempt(t.launch_robot)
    attempt(t.buy_coins)
    step = 0
    try:
        while True:
            step += 1
            look = t.radar(1)
            if look is not None and abs(look.bearing) < 10:
                attempt(t.fire)
            if step % 40 == 0:
                attempt(t.throw_coin)
            if step % 100 == 0:
                attempt(t.lay_card, step // 100 % 53 + 1, t.xcor(), t.ycor())
            if not attempt(t.forward, 2):
                attempt(t.left, 3 if look is None or look.bearing > 0 else -3)
            if t.coins_near():
                attempt(t.pick_coin)
    except quorvane.Disconnected:
        pass


if __name__ == "__main__":
    main()
