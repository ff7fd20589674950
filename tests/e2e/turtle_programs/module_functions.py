# The anonymous turtle of the module-level functions: a square, a half
# circle, a hexagon, a filled square and a text, in colours of both modes.
import turtle

turtle.pensize(3)
turtle.pencolor("yellow")
for _ in range(4):
    turtle.forward(80)
    turtle.left(90)

turtle.penup()
turtle.goto(-120, 40)
turtle.pendown()
turtle.colormode(255)
turtle.pencolor(0, 255, 0)
turtle.circle(30, 180)          # the east half of a circle around (-120, 70)

turtle.colormode(1.0)
turtle.pencolor((0, 0, 1))
turtle.penup()
turtle.goto(-200, -100)
turtle.setheading(0)
turtle.pendown()
turtle.circle(40, steps=6)      # a hexagon around (-200, -60)

turtle.penup()
turtle.goto(100, -100)
turtle.pendown()
turtle.color("white", "#0080ff")
turtle.begin_fill()
for _ in range(4):
    turtle.forward(60)
    turtle.left(90)
turtle.end_fill()

turtle.penup()
turtle.goto(60, -200)
turtle.pencolor("magenta")
turtle.write("Hello field")
turtle.goto(240, 240)
assert turtle.position() == (240, 240), turtle.position()
turtle.done()
