"""A spiral in the colours of the rainbow, each side a little longer.

    PYTHONPATH=clients/python python3 examples/rainbow_spiral.py
"""
import quorvane

RAINBOW = ["red", "orange", "yellow", "green", "blue", "indigo", "violet"]

t = quorvane.Turtle()
t.pensize(2)
for i in range(140):
    t.pencolor(RAINBOW[i % len(RAINBOW)])
    t.forward(i * 1.5)
    t.left(59)
t.penup()
t.goto(0, 0)
t.close()
