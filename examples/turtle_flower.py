"""A flower of twelve circles with a yellow heart, written for Python's
turtle module and run unchanged on the shared field:

    PYTHONPATH=clients/python python3 -m quorvane run examples/turtle_flower.py
"""
import turtle

turtle.speed(0)
turtle.colormode(255)
turtle.pensize(2)
for i in range(12):
    turtle.pencolor(255 - 20 * i, 40 + 15 * i, 200)
    turtle.circle(60)
    turtle.left(30)
turtle.penup()
turtle.goto(0, -12)
turtle.color("yellow")
turtle.begin_fill()
turtle.circle(12)
turtle.end_fill()
turtle.hideturtle()
turtle.goto(200, -200)
turtle.done()
