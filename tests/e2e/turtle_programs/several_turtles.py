# Two turtles of one program, drawing in turns.
import turtle

a = turtle.Turtle()
b = turtle.Pen()
a.pensize(3)
b.pensize(3)
a.color("red")
b.color("cyan")
# b was born wherever the field put it (a holds (0, 0)), maybe next to a's
# line; so b moves out first, to a place that only a, at (0, 0), could block.
for t, y in ((b, 120), (a, 150)):
    t.penup()
    t.goto(-100, y)
    t.pendown()
for _ in range(20):
    a.forward(10)
    b.forward(10)
assert abs(a.distance(b) - 30) < 1e-6, a.distance(b)
assert turtle.Screen().turtles() == [a, b]
for t in (a, b):
    t.penup()
    t.goto(t.xcor(), t.ycor() - 60)
turtle.exitonclick()
