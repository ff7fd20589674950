"""A gold five-pointed star, 200 units a point, drawn with the Python client.

    PYTHONPATH=clients/python python3 examples/star.py
"""
import quorvane

t = quorvane.Turtle()   # at (0, 0) facing east, pen down
t.pensize(3)
t.pencolor("gold")
t.penup()
t.goto(-100, 30)
t.pendown()
for _ in range(5):
    t.forward(200)
    t.right(144)
t.penup()
t.goto(0, -150)         # out of the picture
t.close()
