# A square in the module's own start pen, black, by a turtle that then hides.
import turtle

turtle.pensize(3)
for _ in range(4):
    turtle.forward(100)
    turtle.left(90)
turtle.hideturtle()
turtle.done()
