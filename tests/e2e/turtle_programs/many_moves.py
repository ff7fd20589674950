# A spiral of 2000 moves in one loop, out to a radius of 200.
import math
import turtle

t = turtle.Turtle()
t.pencolor("orange")
t.pensize(2)
for i in range(1, 2001):
    angle = i * 0.025
    t.goto(i * 0.1 * math.cos(angle), i * 0.1 * math.sin(angle))
print("end", tuple(round(c, 3) for c in t.position()))
t.penup()
t.goto(0, 0)
